// The reference database: the connection (Database), its errors and its
// transactions. Statements are SQLiteCpp's own, made where they are read
// (statements.h). Text is UTF-8, as the file holds it.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}  // namespace SQLite

namespace korvel {

// A failing statement; carries the statement as shown and the reason.
// what() is the reason, then a line feed and the statement.
class DbError : public std::runtime_error {
 public:
  DbError(std::string_view statement_utf8, const std::string& reason);  // reason in UTF-8
  const std::string& statement() const { return statement_; }
  const std::string& reason() const { return reason_; }  // UTF-8
  // The database file, when the error came from one (a damaged, truncated or
  // foreign file shows itself by its first statement failing).
  const std::filesystem::path& file() const { return file_; }
  void set_file(const std::filesystem::path& file) { file_ = file; }
  // Another connection held the file longer than the wait allows: the file
  // may well be sound.
  bool locked() const { return locked_; }
  void set_locked(bool locked) { locked_ = locked; }

 private:
  std::string statement_;
  std::string reason_;
  std::filesystem::path file_;
  bool locked_ = false;
};

// A value for one "?" of a statement: a whole number or a UTF-8 text.
using SqlValue = std::variant<int, std::string>;

// A statement as UTF-8 text with a "?" for each value, and its values in order.
struct SqlStatement {
  SqlStatement() = default;
  SqlStatement(std::string statement_text, std::vector<SqlValue> statement_values = {})
      : text(std::move(statement_text)), values(std::move(statement_values)) {}
  SqlStatement(const char* statement_text) : text(statement_text) {}
  std::string text;
  std::vector<SqlValue> values;
  // The text with every value written in as a literal; for messages only, never run.
  std::string Display() const;
};

class Database {
 public:
  Database();
  ~Database();
  enum class Access { ReadWrite, ReadOnly };
  // Configures the connection when a file exists at path; false (and nothing
  // configured) when it does not. The file opens with the first statement.
  bool SetUp(const std::filesystem::path& path, Access access = Access::ReadWrite);
  bool Configured() const { return !path_.empty(); }
  const std::filesystem::path& Path() const { return path_; }
  SQLite::Database& Sqlite();  // opens on first use; throws DbError

 private:
  std::filesystem::path path_;
  Access access_ = Access::ReadWrite;
  std::unique_ptr<SQLite::Database> db_;
};

// One transaction on the connection: BEGIN at construction, ROLLBACK when it
// goes out of scope without Commit. Every statement on the same connection
// runs inside it. Throws DbError like any statement.
class Transaction {
 public:
  explicit Transaction(Database& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();
  void Rollback();
  // False once the transaction has ended, also when the database ended it on
  // its own after an error (a full disk, for one).
  bool Active();

 private:
  void Run(const char* statement);

  Database& connection_;
  bool open_ = false;
};

// A text value written into a statement's display: between single quotes, every quote doubled.
std::string QuoteText(std::string_view text);

}  // namespace korvel
