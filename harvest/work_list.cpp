/*
 * Ticked rows of the selection become one query for their municipalities, and each record it gives
 * becomes one entry: all prefectures are looked up by number, a single one by its area names.
 */
#include "harvest/work_list.h"

#include "common/text.h"
#include "refdb/refdb.h"
#include "refdb/statements.h"

namespace korvel {

std::vector<std::string> BuildWorkList(Query& query, const AreaSelection& selection) {
  std::vector<std::string> work_list;
  if (selection.prefecture_index < 1) {
    // All prefectures: row k of the list is the prefecture numbered k + 1.
    std::vector<int> area_ids;
    // Unticked rows still count: ticks on rows 0 and 12 give 1 and 13.
    for (size_t k = 0; k < selection.items.size(); ++k)
      if (selection.items[k].checked) area_ids.push_back(static_cast<int>(k) + 1);
    // With nothing ticked, the list returns empty before any statement is built.
    if (area_ids.empty()) return work_list;
    query.SetSql(sql::SelectCitiesOfAreas(area_ids));
    query.Open();
    for (; !query.Eof(); query.Next())
      work_list.push_back(query.FieldAsString("CityID") + "," + query.FieldAsString("AreaName") +
                          query.FieldAsString("CityName"));
    query.Close();
  } else {
    const std::string prefecture = Trim(selection.prefecture_text);
    std::vector<std::string> names;
    for (const auto& item : selection.items)
      if (item.checked) names.push_back(Trim(item.text));
    if (names.empty()) return work_list;
    query.SetSql(sql::SelectCitiesByName(selection.prefecture_index, names));
    query.Open();
    // The prefecture name comes from the box, trimmed so that no padding parts it from the
    // municipality name.
    for (; !query.Eof(); query.Next())
      work_list.push_back(query.FieldAsString("CityID") + "," + prefecture + query.FieldAsString("CityName"));
    query.Close();
  }
  return work_list;
}

}  // namespace korvel
