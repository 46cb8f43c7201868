// A temporary reference database with the three tables and nothing in them.
#pragma once

#include <gtest/gtest.h>
#include <SQLiteCpp/SQLiteCpp.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "refdb/refdb.h"

namespace korvel::testing {

// Gives every test its own directory, named by process and test, with a database file holding the
// three empty tables. SetUp creates the file through a plain SQLite connection of its own, then
// hands the path to connection_, which accepts only a file that exists. Exec and Read both run
// through the one query_, so a statement is finished before the next is set.
class RefDbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("korvel_refdb_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = dir_ / "krv_data.db";
    SQLite::Database db(path_.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE T01_AREA (AreaID INTEGER, AreaName TEXT);"
            "CREATE TABLE T02_CITY (AreaID INTEGER, CityID TEXT, CityName TEXT);"
            "CREATE TABLE T03_CATEGORY (ID INTEGER PRIMARY KEY AUTOINCREMENT, CatCode TEXT, CatName TEXT);");
    ASSERT_TRUE(connection_.SetUp(path_));
  }
  void TearDown() override {
    // The query lets go of its statement before the files are removed; the error code keeps a
    // failed removal from throwing out of TearDown.
    query_.Close();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  void Exec(const SqlStatement& cp932) {
    query_.SetSql(cp932);
    query_.ExecSql();
  }

  // Runs a read statement and returns the given columns of every row, joined by "|".
  std::vector<std::string> Read(const SqlStatement& cp932, const std::vector<std::string>& columns) {
    std::vector<std::string> rows;
    query_.SetSql(cp932);
    query_.Open();
    for (; !query_.Eof(); query_.Next()) {
      std::string row;
      for (size_t i = 0; i < columns.size(); ++i) row += (i ? "|" : "") + query_.FieldAsString(columns[i]);
      rows.push_back(row);
    }
    query_.Close();
    return rows;
  }

  std::filesystem::path dir_;
  std::filesystem::path path_;
  Database connection_;
  // Declared after connection_, which it is built from, so it is also destroyed first.
  Query query_{connection_};
};

}  // namespace korvel::testing
