// Helpers for the maintenance command tests: a scratch copy of the shipped
// database, the demo site program, a small site with fixed pages, and a
// harness that runs a refresh and records what it reports.
#pragma once

#include <httplib.h>
#include <unistd.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "child_process.h"
#include "common/encoding.h"
#include "local_site.h"
#include "refdb/refdb.h"
#include "refresh/refresh_run.h"
#include "common/download.h"

namespace korvel::testing {

namespace fs = std::filesystem;

inline const fs::path kBinDir = KORVEL_BIN_DIR;
inline const fs::path kShippedDb = kBinDir / "db" / "krv_data.db";

inline const char* kCategoryRows = "SELECT CatCode, CatName FROM T03_CATEGORY ORDER BY ID";
inline const char* kCityRows = "SELECT AreaID, CityID, CityName FROM T02_CITY ORDER BY rowid";

// Every row of a read statement, columns joined by "|" (UTF-8, as stored).
inline std::vector<std::string> Rows(const fs::path& db_file, const std::string& statement) {
  SQLite::Database db(db_file.string(), SQLite::OPEN_READONLY);
  SQLite::Statement query(db, statement);
  std::vector<std::string> rows;
  while (query.executeStep()) {
    std::string row;
    for (int i = 0; i < query.getColumnCount(); ++i) row += (i ? "|" : "") + query.getColumn(i).getString();
    rows.push_back(row);
  }
  return rows;
}

inline void Exec(const fs::path& db_file, const std::string& statements) {
  SQLite::Database db(db_file.string(), SQLite::OPEN_READWRITE);
  db.exec(statements);
}

// A folder of its own for each test, holding a copy of the shipped database.
class ScratchDb {
 public:
  ScratchDb() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    dir_ = fs::temp_directory_path() / ("korvel-maint-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(kShippedDb, db_file());
  }
  ~ScratchDb() {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path db_file() const { return dir_ / "krv_data.db"; }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path dir_;
};

// The korvel-demo-site program on a free port, serving from a copy of the
// shipped database. Not started when the program has not been built.
class DemoSiteProgram {
 public:
  static fs::path Program() { return kBinDir / "korvel-demo-site"; }
  static bool Built() { return fs::exists(Program()); }

  DemoSiteProgram(const fs::path& db_file, std::vector<std::string> extra_args = {}) {
    std::vector<std::string> args = {Program().string(), "--port", "0", "--db", db_file.string()};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    child_ = std::make_unique<ChildProcess>(std::move(args), ChildOutput::Pipe());
    // The first line is the port.
    const std::string line = child_->ReadLine();
    port_ = std::atoi(line.c_str());
    if (port_ <= 0) throw std::runtime_error("the demo site printed no port: " + line);
  }
  ~DemoSiteProgram() {
    child_->Signal(SIGTERM);
    child_->Wait();
  }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  std::unique_ptr<ChildProcess> child_;
  int port_ = 0;
};

// Runs a refresh on a database file and keeps its status texts and
// diagnostics (UTF-8).
class RefreshHarness {
 public:
  RefreshHarness(const fs::path& db_file, const std::string& site_root) {
    if (!connection_.SetUp(db_file)) throw std::runtime_error("no database at " + db_file.string());
    ctx_.site_root = site_root;
    ctx_.hooks.show_status = [this](const std::string& text) { statuses.push_back(text); };
    ctx_.hooks.diagnostic = [this](const std::string& text) { diagnostics.push_back(text); };
  }
  RefreshResult Run(RefreshResult (*command)(RefreshContext&)) { return command(ctx_); }
  RefreshContext& context() { return ctx_; }

  std::vector<std::string> statuses;
  std::vector<std::string> diagnostics;

 private:
  Database connection_;
  RefreshContext ctx_{connection_};
};

}  // namespace korvel::testing
