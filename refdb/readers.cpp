#include "refdb/readers.h"

#include "common/text.h"
#include "refdb/refdb.h"
#include "refdb/statements.h"

namespace korvel {
namespace {

// A genre's code has at most three bytes; a kind's has four or more.
constexpr std::size_t kKindCodeLength = 4;

// Runs a read statement and hands each row to read_row; the query is closed
// however the reading ends.
template <typename ReadRow>
void ForEachRow(Query& query, SqlStatement statement, ReadRow read_row) {
  query.SetSql(std::move(statement));
  QueryClosed closed(query);
  query.Open();
  for (; !query.Eof(); query.Next()) read_row();
}

}  // namespace

std::vector<std::string> ReadPrefectureNames(Query& query) {
  std::vector<std::string> names;
  ForEachRow(query, sql::SelectAreaNames(), [&] { names.push_back(query.FieldAsString("AREANAME")); });
  return names;
}

std::vector<std::string> ReadMunicipalityNames(Query& query, int area_id) {
  std::vector<std::string> names;
  ForEachRow(query, sql::SelectCityNames(area_id), [&] { names.push_back(query.FieldAsString("AREANAME")); });
  return names;
}

std::vector<Municipality> ReadMunicipalities(Query& query, int area_id) {
  // The names-only statement has no codes; the work-list statement for the one
  // prefecture reads the same rows in the same order.
  std::vector<Municipality> cities;
  ForEachRow(query, sql::SelectCitiesOfAreas({area_id}),
             [&] { cities.push_back({query.FieldAsString("CityID"), query.FieldAsString("CityName")}); });
  return cities;
}

std::vector<CategoryNode> ReadCategoryTree(Query& query) {
  std::vector<CategoryNode> nodes;
  bool have_genre = false;
  std::size_t genre_index = 0;
  ForEachRow(query, sql::SelectCategories(), [&] {
    CategoryNode node;
    node.code = query.FieldAsString("CatCode");
    node.text = ' ' + query.FieldAsString("CatName");
    if (node.code.size() < kKindCodeLength) {
      nodes.push_back(node);
      genre_index = nodes.size() - 1;
      have_genre = true;
      return;
    }
    if (have_genre) {
      node.level = 1;
      node.parent_text = nodes[genre_index].text;
    }
    nodes.push_back(node);
  });
  return nodes;
}

std::vector<WorkItem> ReadWorkList(Query& query, const AreaSelection& selection) {
  std::vector<WorkItem> work_list;
  if (selection.prefecture_index < 1) {
    std::vector<int> area_ids;
    for (std::size_t k = 0; k < selection.items.size(); ++k)
      if (selection.items[k].checked) area_ids.push_back(static_cast<int>(k) + 1);
    if (area_ids.empty()) return work_list;
    ForEachRow(query, sql::SelectCitiesOfAreas(area_ids), [&] {
      work_list.push_back(
          {query.FieldAsString("CityID"), query.FieldAsString("AreaName") + query.FieldAsString("CityName")});
    });
    return work_list;
  }
  const std::string prefecture = Trim(selection.prefecture_text);
  std::vector<std::string> names;
  for (const auto& item : selection.items)
    if (item.checked) names.push_back(Trim(item.text));
  if (names.empty()) return work_list;
  ForEachRow(query, sql::SelectCitiesByName(selection.prefecture_index, names), [&] {
    work_list.push_back({query.FieldAsString("CityID"), prefecture + query.FieldAsString("CityName")});
  });
  return work_list;
}

ReferenceTables ReadReferenceTables(Query& query) {
  ReferenceTables tables;
  ForEachRow(query, sql::SelectAreas(), [&] {
    tables.areas.push_back({query.FieldAsInteger("AreaID"), query.FieldAsString("AreaName")});
  });
  ForEachRow(query, sql::SelectAllCities(), [&] {
    tables.cities.push_back(
        {query.FieldAsInteger("AreaID"), query.FieldAsString("CityID"), query.FieldAsString("CityName")});
  });
  ForEachRow(query, sql::SelectCategories(), [&] {
    tables.categories.push_back({query.FieldAsString("CatCode"), query.FieldAsString("CatName")});
  });
  return tables;
}

}  // namespace korvel
