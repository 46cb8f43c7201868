/*
 * Runs the refresh's deletes and single-row inserts by passing statements from refdb/statements.h
 * to Execute, so that a failure arrives as a DbError naming the statement.
 */
#include "refdb/writers.h"

#include "refdb/statements.h"

namespace korvel {

void EmptyTable(Database& connection, ReferenceTable table) {
  Execute(connection, table == ReferenceTable::Categories ? sql::DeleteCategories() : sql::DeleteCities());
}

void InsertCategory(Database& connection, const std::string& code, const std::string& name) {
  Execute(connection, sql::InsertCategory(code, name));
}

void InsertCity(Database& connection, int area_id, const std::string& code, const std::string& name) {
  Execute(connection, sql::InsertCity(area_id, code, name));
}

}  // namespace korvel
