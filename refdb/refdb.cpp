/*
 * Connects to the reference database on demand, runs statements on it and turns SQLite failures
 * into DbError. SetUp only records the path; the first call to Sqlite opens the file, and Prepare
 * and Transaction reach the connection through that call. Execute and Transaction run their work
 * under Guarded, whose failures end in ThrowAsDbError, where the statement text and the file are
 * added. A Transaction holds a reference to its Database, which must outlive it and must not be
 * set up again meanwhile.
 */
#include "refdb/refdb.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>


#include "platform/path_text.h"
#include "refdb/statements.h"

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
DbError FromException(std::string_view statement, const std::exception& e) {
  DbError error(statement, e.what());
  if (const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&e)) {
    // An extended code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
    // 517 & 0xFF is 5, SQLITE_BUSY.
    const int code = sqlite->getErrorCode() & 0xFF;  // the primary code of an extended one
    error.set_locked(code == SQLITE_BUSY || code == SQLITE_LOCKED);
  }
  return error;
}

// The same error under the statement that met it.
DbError Restated(std::string_view statement, const DbError& e) {
  // Takes reason() and not what(), which may already end with a statement and would show it twice.
  DbError error(statement, e.reason());
  error.set_locked(e.locked());
  error.set_file(e.file());
  return error;
}

}  // namespace

DbError::DbError(std::string_view statement_utf8, const std::string& reason)
    : std::runtime_error(Describe(std::string(statement_utf8), reason)),
      statement_(statement_utf8),
      reason_(reason) {}

Database::Database() = default;
Database::~Database() = default;

bool Database::SetUp(const std::filesystem::path& path, Access access) {
  // The old connection goes before the check, so a false result leaves nothing configured, even
  // after an earlier successful SetUp.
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
      // If opening throws, db_ stays null and the next call tries again.
      db_ = std::make_unique<SQLite::Database>(platform::PathToUtf8(path_), flags, kBusyTimeoutMs);
    } catch (const std::exception& e) {
      DbError error = FromException({}, e);
      error.set_file(path_);
      throw error;
    }
  }
  return *db_;
}

std::string SqlStatement::Display() const {
  std::string shown;
  std::size_t next_value = 0;
  for (const char c : text) {
    // A "?" beyond the last value stays as it is. "AreaID = ?" with the value 13 is shown as
    // "AreaID = 13".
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

Transaction::Transaction(Database& connection) : connection_(connection) {
  // If BEGIN throws, construction fails and the destructor does not run, so no ROLLBACK is sent
  // for a transaction that never began.
  Run("BEGIN");
  open_ = true;
}

Transaction::~Transaction() {
  if (!open_) return;
  try {
    // An exception leaving a destructor would end the program, so a failed rollback stops here.
    Rollback();
  } catch (const DbError&) {
    // Nothing more can be done here; SQLite ends the transaction with the connection.
  }
}

void Transaction::Commit() {
  if (!open_) return;
  // open_ is cleared only after COMMIT succeeds; if it throws, for instance on a locked file, the
  // destructor still rolls back.
  Run("COMMIT");
  open_ = false;
}

void Transaction::Rollback() {
  if (!open_) return;
  // Cleared first, so that a ROLLBACK that fails is not sent again by the destructor.
  open_ = false;
  Run("ROLLBACK");
}

bool Transaction::Active() {
  // SQLite switches autocommit off at BEGIN and back on when the transaction ends, also when it
  // rolls back by itself, which open_ alone would not show.
  return open_ && sqlite3_get_autocommit(connection_.Sqlite().getHandle()) == 0;
}

void Transaction::Run(const char* statement) {
  Guarded(connection_, statement, [&] { connection_.Sqlite().exec(statement); });
}

SQLite::Statement Prepare(Database& connection, const SqlStatement& statement) {
  SQLite::Statement compiled(connection.Sqlite(), statement.text);
  for (std::size_t i = 0; i < statement.values.size(); ++i) {
    // SQLite numbers parameters from 1, so values[0] goes to the first "?".
    const int index = static_cast<int>(i) + 1;
    if (const int* number = std::get_if<int>(&statement.values[i]))
      compiled.bind(index, *number);
    else
      compiled.bind(index, std::get<std::string>(statement.values[i]));
  }
  return compiled;
}

void Execute(Database& connection, const SqlStatement& statement) {
  Guarded(connection, statement, [&] { Prepare(connection, statement).exec(); });
}

void ThrowAsDbError(Database& connection, const SqlStatement& statement) {
  try {
    // Rethrows the exception in flight to sort it by type, so this may only be called from inside
    // a handler. DbError is caught first because it is a std::exception too.
    throw;
  } catch (const DbError& e) {
    DbError error = Restated(statement.Display(), e);
    error.set_file(connection.Path());
    throw error;
  } catch (const std::exception& e) {
    DbError error = FromException(statement.Display(), e);
    error.set_file(connection.Path());
    throw error;
  }
}

std::string QuoteText(std::string_view text) {
  // 0x27 is never part of a longer UTF-8 (or cp932) character, so doubling bytes is safe.
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  quoted += '\'';
  return quoted;
}

}  // namespace korvel
