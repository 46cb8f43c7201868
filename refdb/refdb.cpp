#include "refdb/refdb.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>


#include "common/text.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

std::string Describe(const std::string& statement, const std::string& reason_utf8) {
  std::string text = reason_utf8;
  if (!statement.empty()) text += "\n" + statement;
  return text;
}

// Another program may hold the file (shared access); wait for it a while.
constexpr int kBusyTimeoutMs = 5000;

// A DbError for what SQLite threw, marked when the file was locked.
DbError FromException(std::string statement, const std::exception& e) {
  DbError error(std::move(statement), e.what());
  if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&e)) {
    const int code = sqlite->getErrorCode() & 0xFF;  // the primary code of an extended one
    error.set_locked(code == SQLITE_BUSY || code == SQLITE_LOCKED);
  }
  return error;
}

// The same error under the statement that met it.
DbError Restated(std::string statement, const DbError& e) {
  DbError error(std::move(statement), e.reason());
  error.set_locked(e.locked());
  error.set_file(e.file());
  return error;
}

}  // namespace

DbError::DbError(std::string statement, const std::string& reason)
    : std::runtime_error(Describe(statement, reason)), statement_(std::move(statement)), reason_(reason) {}

Database::Database() = default;
Database::~Database() = default;

bool Database::SetUp(const std::filesystem::path& path, Access access) {
  db_.reset();
  path_.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  path_ = path;
  access_ = access;
  return true;
}

SQLite::Database& Database::Sqlite() {
  if (!Configured()) throw DbError({}, "the database is not set up");
  if (!db_) {
    try {
      // Never create: the file ships with the program.
      const int flags = access_ == Access::ReadOnly ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE;
      db_ = std::make_unique<SQLite::Database>(platform::PathToUtf8(path_), flags, kBusyTimeoutMs);
    } catch (const std::exception& e) {
      DbError error = FromException({}, e);
      error.set_file(path_);
      throw error;
    }
  }
  return *db_;
}

Query::Query(Database& connection) : connection_(connection) {}

Query::~Query() { Close(); }

std::string SqlStatement::Display() const {
  std::string shown;
  std::size_t next_value = 0;
  for (const char c : text) {
    if (c != '?' || next_value >= values.size()) {
      shown += c;
      continue;
    }
    const SqlValue& value = values[next_value++];
    shown += std::holds_alternative<int>(value) ? std::to_string(std::get<int>(value))
                                                : QuoteText(std::get<std::string>(value));
  }
  return shown;
}

void Query::SetSql(SqlStatement statement) {
  Close();
  sql_ = std::move(statement);
}

// The statement compiled with its values bound (texts as UTF-8, as the file holds them).
std::unique_ptr<SQLite::Statement> Query::Prepare() const {
  auto statement = std::make_unique<SQLite::Statement>(connection_.Sqlite(), sql_.text);
  for (std::size_t i = 0; i < sql_.values.size(); ++i) {
    const int index = static_cast<int>(i) + 1;
    if (const int* number = std::get_if<int>(&sql_.values[i])) {
      statement->bind(index, *number);
    } else {
      statement->bind(index, std::get<std::string>(sql_.values[i]));
    }
  }
  return statement;
}

// Runs one step of work, turning every failure into a DbError with our text.
template <typename Step>
auto Query::Guarded(Step step) const {
  try {
    return step();
  } catch (const DbError& e) {
    DbError error = Restated(sql_.Display(), e);
    error.set_file(connection_.Path());
    throw error;
  } catch (const std::exception& e) {
    DbError error = FromException(sql_.Display(), e);
    error.set_file(connection_.Path());
    throw error;
  }
}

void Query::Open() {
  Close();
  Guarded([this] {
    stmt_ = Prepare();
    eof_ = !stmt_->executeStep();
  });
}

bool Query::Eof() const { return !stmt_ || eof_; }

void Query::Next() {
  if (Eof()) return;
  Guarded([this] { eof_ = !stmt_->executeStep(); });
}

void Query::Close() {
  stmt_.reset();
  eof_ = true;
}

// Column names match without regard to ASCII case, as field names do.
int Query::ColumnIndex(std::string_view column) const {
  if (Eof()) throw DbError(sql_.Display(), "no current row");
  for (int i = 0; i < stmt_->getColumnCount(); ++i) {
    if (EqualsIgnoringCase(stmt_->getColumnName(i), column)) return i;
  }
  throw DbError(sql_.Display(), "no column named " + std::string(column));
}

std::string Query::FieldAsString(std::string_view column) const {
  const int index = ColumnIndex(column);
  return Guarded([&] {
    const SQLite::Column value = stmt_->getColumn(index);
    return value.isNull() ? std::string() : value.getString();
  });
}

int Query::FieldAsInteger(std::string_view column) const {
  const int index = ColumnIndex(column);
  return Guarded([&] { return static_cast<int>(stmt_->getColumn(index).getInt()); });
}

void Query::ExecSql() {
  Close();
  Guarded([this] {
    Prepare()->exec();
  });
}

Transaction::Transaction(Database& connection) : connection_(connection) {
  Run("BEGIN");
  open_ = true;
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    Rollback();
  } catch (const DbError&) {
    // Nothing more can be done here; SQLite ends the transaction with the connection.
  }
}

void Transaction::Commit() {
  if (!open_) return;
  Run("COMMIT");
  open_ = false;
}

void Transaction::Rollback() {
  if (!open_) return;
  open_ = false;
  Run("ROLLBACK");
}

bool Transaction::Active() {
  return open_ && sqlite3_get_autocommit(connection_.Sqlite().getHandle()) == 0;
}

void Transaction::Run(const char* statement) {
  try {
    connection_.Sqlite().exec(statement);
  } catch (const DbError& e) {
    throw Restated(statement, e);
  } catch (const std::exception& e) {
    DbError error = FromException(statement, e);
    error.set_file(connection_.Path());
    throw error;
  }
}

std::string QuoteText(std::string_view text) {
  // 0x27 is never part of a multi-byte UTF-8 form, so doubling bytes is safe.
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

}  // namespace korvel
