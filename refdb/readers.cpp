#include "refdb/readers.h"

#include <optional>

#include "refdb/refdb.h"
#include "refdb/statements.h"

namespace korvel {
namespace {

// A genre's code has at most three bytes; a kind's has four or more.
constexpr std::size_t kKindCodeLength = 4;

// A text column of the current row; NULL reads as empty.
std::string Text(const SQLite::Statement& query, int column) {
  return query.getColumn(column).getString();
}

// Every row of a statement, each made into a value by read_row(query), in order.
template <typename Value, typename ReadRow>
std::vector<Value> ReadRows(Database& connection, const SqlStatement& statement, ReadRow read_row) {
  return Guarded(connection, statement, [&] {
    SQLite::Statement query = Prepare(connection, statement);
    std::vector<Value> values;
    while (query.executeStep()) values.push_back(read_row(query));
    return values;
  });
}

// The one column of a statement that reads names.
std::vector<std::string> ReadNames(Database& connection, const SqlStatement& statement) {
  return ReadRows<std::string>(connection, statement, [](const SQLite::Statement& query) { return Text(query, 0); });
}

}  // namespace

std::vector<std::string> ReadPrefectureNames(Database& connection) {
  return ReadNames(connection, sql::SelectAreaNames());
}

std::vector<std::string> ReadMunicipalityNames(Database& connection, int area_id) {
  return ReadNames(connection, sql::SelectCityNames(area_id));
}

std::vector<Municipality> ReadMunicipalities(Database& connection, int area_id) {
  // The names-only statement has no codes; the work-list statement for the one
  // prefecture reads the same rows in the same order.
  const SqlStatement statement = sql::SelectCitiesOfAreas({area_id});
  return Guarded(connection, statement, [&] {
    SQLite::Statement query = Prepare(connection, statement);
    const int code = query.getColumnIndex("CityID"), name = query.getColumnIndex("CityName");
    std::vector<Municipality> cities;
    while (query.executeStep()) cities.push_back({Text(query, code), Text(query, name)});
    return cities;
  });
}

std::vector<CategoryNode> ReadCategoryTree(Database& connection) {
  const SqlStatement statement = sql::SelectCategories();
  return Guarded(connection, statement, [&] {
    SQLite::Statement query = Prepare(connection, statement);
    const int code = query.getColumnIndex("CatCode"), name = query.getColumnIndex("CatName");
    std::vector<CategoryNode> nodes;
    std::optional<std::size_t> genre_index;  // the genre the kinds that follow belong to
    while (query.executeStep()) {
      CategoryNode node;
      node.code = Text(query, code);
      node.text = Text(query, name);
      if (node.code.size() < kKindCodeLength) {
        genre_index = nodes.size();
      } else if (genre_index) {
        node.level = 1;
        node.parent_text = nodes[*genre_index].text;
      }
      nodes.push_back(std::move(node));
    }
    return nodes;
  });
}

std::vector<WorkItem> ReadWorkList(Database& connection, const AreaSelection& selection) {
  if (selection.Empty()) return {};
  const SqlStatement statement = sql::SelectCitiesOfSelection(selection.prefectures, selection.municipalities);
  return Guarded(connection, statement, [&] {
    SQLite::Statement query = Prepare(connection, statement);
    const int code = query.getColumnIndex("CityID"), city = query.getColumnIndex("CityName"),
              prefecture = query.getColumnIndex("AreaName");
    std::vector<WorkItem> work_list;
    while (query.executeStep()) work_list.push_back({Text(query, code), Text(query, prefecture) + Text(query, city)});
    return work_list;
  });
}

ReferenceTables ReadReferenceTables(Database& connection) {
  ReferenceTables tables;
  tables.areas = ReadRows<ReferenceTables::Area>(connection, sql::SelectAreas(), [](const SQLite::Statement& query) {
    return ReferenceTables::Area{query.getColumn(0).getInt(), Text(query, 1)};
  });
  tables.cities =
      ReadRows<ReferenceTables::City>(connection, sql::SelectAllCities(), [](const SQLite::Statement& query) {
        return ReferenceTables::City{query.getColumn(0).getInt(), Text(query, 1), Text(query, 2)};
      });
  tables.categories =
      ReadRows<ReferenceTables::Category>(connection, sql::SelectCategories(), [](const SQLite::Statement& query) {
        return ReferenceTables::Category{Text(query, 0), Text(query, 1)};
      });
  return tables;
}

}  // namespace korvel
