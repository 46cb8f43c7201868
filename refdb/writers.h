// What the maintenance refresh writes into the reference database: the two
// tables it rebuilds, emptied and filled row by row inside its transaction.
// Texts are UTF-8, as the refresh holds them. Each throws DbError, whose
// statement() shows the statement with its values.
#pragma once

#include <string>

namespace korvel {

class Database;

// The table of genres and kinds of business (T03_CATEGORY), or of municipalities (T02_CITY).
enum class ReferenceTable { Categories, Cities };

void EmptyTable(Database& connection, ReferenceTable table);
void InsertCategory(Database& connection, const std::string& code, const std::string& name);
void InsertCity(Database& connection, int area_id, const std::string& code, const std::string& name);

}  // namespace korvel
