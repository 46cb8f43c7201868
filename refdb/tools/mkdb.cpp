// korvel-mkdb: builds the shipped reference database from the seed files.
//   korvel-mkdb OUTPUT_DB SEED_DIR
// SEED_DIR holds areas.tsv, cities.tsv and categories.tsv (UTF-8, one header line).
#include <SQLiteCpp/SQLiteCpp.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Row = std::vector<std::string>;

// Reads the data rows of a seed file, each with exactly the given number of fields, so the loaders
// can index a row without checking its size.
std::vector<Row> ReadTsv(const fs::path& file, size_t columns) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<Row> rows;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Binary mode keeps the carriage return of a CRLF line end, which would otherwise stick to the
    // last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // number also counts the header and blank lines, so an error message gives the line's place in
    // the file.
    if (number == 1 || line.empty()) continue;  // header
    Row row;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      row.push_back(line.substr(start, tab - start));
    // What follows the last tab is a field as well; a line ending in a tab therefore has an empty
    // last field.
    row.push_back(line.substr(start));
    if (row.size() != columns)
      throw std::runtime_error(file.string() + ":" + std::to_string(number) + ": expected " +
                               std::to_string(columns) + " columns");
    rows.push_back(std::move(row));
  }
  return rows;
}

int AreaNumber(const std::string& text) {
  size_t used = 0;
  const int id = std::stoi(text, &used);
  // stoi stops at the first character that is no digit: "12a" gives 12 with used at 2 of 3
  // characters, and is refused. Text without a number makes stoi itself throw.
  if (used != text.size() || id < 1 || id > 47) throw std::runtime_error("bad AreaID " + text);
  return id;
}

void CreateTables(SQLite::Database& db) {
  db.exec("CREATE TABLE T01_AREA (AreaID INTEGER, AreaName TEXT)");
  db.exec("CREATE TABLE T02_CITY (AreaID INTEGER, CityID TEXT, CityName TEXT)");
  // The loader leaves ID out of its inserts, so SQLite numbers the rows in file order.
  db.exec("CREATE TABLE T03_CATEGORY (ID INTEGER PRIMARY KEY AUTOINCREMENT, CatCode TEXT, CatName TEXT)");
}

void LoadAreas(SQLite::Database& db, const std::vector<Row>& rows) {
  if (rows.size() != 47) throw std::runtime_error("areas.tsv must hold 47 prefectures");
  SQLite::Statement insert(db, "INSERT INTO T01_AREA (AreaID, AreaName) VALUES (?, ?)");
  for (size_t i = 0; i < rows.size(); ++i) {
    // Row 0 must hold area 1 and row 46 area 47, which also rules out gaps and duplicates.
    if (AreaNumber(rows[i][0]) != static_cast<int>(i) + 1)
      throw std::runtime_error("areas.tsv is not in prefecture order at " + rows[i][1]);
    insert.bind(1, AreaNumber(rows[i][0]));
    insert.bind(2, rows[i][1]);
    insert.exec();
    // A statement that has been stepped must be reset before it can be bound and run again.
    insert.reset();
  }
}

void LoadCities(SQLite::Database& db, const std::vector<Row>& rows) {
  SQLite::Statement insert(db, "INSERT INTO T02_CITY (AreaID, CityID, CityName) VALUES (?, ?, ?)");
  for (const Row& row : rows) {
    const int area = AreaNumber(row[0]);
    // The first two characters of a municipality code are its prefecture number.
    if (row[1].size() != 5 || std::stoi(row[1].substr(0, 2)) != area || row[2].empty())
      throw std::runtime_error("bad municipality row " + row[1]);
    insert.bind(1, area);
    insert.bind(2, row[1]);
    insert.bind(3, row[2]);
    insert.exec();
    insert.reset();
  }
}

void LoadCategories(SQLite::Database& db, const std::vector<Row>& rows) {
  // The tree is read in ID order, so the first row must be a genre (code of at most 3).
  if (rows.empty() || rows.front()[0].size() > 3)
    throw std::runtime_error("categories.tsv must start with a genre");
  SQLite::Statement insert(db, "INSERT INTO T03_CATEGORY (CatCode, CatName) VALUES (?, ?)");
  for (const Row& row : rows) {
    if (row[0].empty()) throw std::runtime_error("empty category code");
    insert.bind(1, row[0]);
    insert.bind(2, row[1]);
    insert.exec();
    insert.reset();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: korvel-mkdb OUTPUT_DB SEED_DIR\n";
    return 2;
  }
  const fs::path output = argv[1];
  const fs::path seeds = argv[2];
  // Build beside the target and rename at the end, so a failed build leaves no half file.
  const fs::path partial = output.string() + ".partial";
  try {
    fs::create_directories(output.parent_path());
    // A partial file left by an interrupted run already has the tables, and CREATE TABLE would
    // fail on it.
    fs::remove(partial);
    {
      // The inner block closes the database before the rename, as Windows may refuse to move an
      // open file.
      SQLite::Database db(partial.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
      // Rolls back if a loader throws, and spares a separate commit for each row.
      SQLite::Transaction transaction(db);
      CreateTables(db);
      LoadAreas(db, ReadTsv(seeds / "areas.tsv", 2));
      LoadCities(db, ReadTsv(seeds / "cities.tsv", 3));
      LoadCategories(db, ReadTsv(seeds / "categories.tsv", 2));
      transaction.commit();
    }
    fs::rename(partial, output);
  } catch (const std::exception& e) {
    std::cerr << "korvel-mkdb: " << e.what() << "\n";
    std::error_code ignored;
    // The error_code form does not throw on a file system error, so the first failure remains the
    // one reported.
    fs::remove(partial, ignored);
    return 1;
  }
  return 0;
}
