// The statements the system issues, as UTF-8 text with a "?" for each value;
// the values travel beside the text and are bound, never spliced in. They run
// as SQLiteCpp's own statements: Prepare gives one to step and read where it
// is used, Guarded turns whatever that throws into a DbError naming it.
#pragma once

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <exception>
#include <string>
#include <vector>

#include "refdb/refdb.h"

namespace korvel {

// The statement compiled on the connection with its values bound.
SQLite::Statement Prepare(Database& connection, const SqlStatement& statement);

// Runs a statement that gives no rows.
void Execute(Database& connection, const SqlStatement& statement);

// Rethrows the exception being handled as a DbError that shows the statement
// and names the connection's file.
[[noreturn]] void ThrowAsDbError(Database& connection, const SqlStatement& statement);

// Runs work (which prepares, steps and reads statement), every failure
// becoming a DbError.
template <typename Work>
decltype(auto) Guarded(Database& connection, const SqlStatement& statement, Work&& work) {
  try {
    return work();
  } catch (const std::exception&) {
    ThrowAsDbError(connection, statement);
  }
}

namespace sql {

SqlStatement SelectAreaNames();
SqlStatement SelectCityNames(int area_id);
SqlStatement SelectCategories();
SqlStatement SelectAreas();
SqlStatement SelectAllCities();
SqlStatement SelectCitiesOfAreas(const std::vector<int>& area_ids);
SqlStatement SelectCitiesOfSelection(const std::vector<int>& area_ids, const std::vector<std::string>& city_codes);
SqlStatement DeleteCategories();
SqlStatement InsertCategory(const std::string& code, const std::string& name);
SqlStatement DeleteCities();
SqlStatement InsertCity(int area_id, const std::string& code, const std::string& name);

}  // namespace sql
}  // namespace korvel
