/*
 * Flattens the category rows into one list, giving a kind the text of the latest genre before it,
 * so the row order decides the parent.
 */
#include "harvest/category_tree.h"

#include "refdb/refdb.h"
#include "refdb/statements.h"

namespace korvel {

std::vector<CategoryNode> ReadCategoryTree(Query& query) {
  std::vector<CategoryNode> nodes;
  bool have_genre = false;
  size_t genre_index = 0;
  query.SetSql(sql::SelectCategories());
  query.Open();
  for (; !query.Eof(); query.Next()) {
    CategoryNode node;
    node.code = query.FieldAsString("CatCode");
    node.text = ' ' + query.FieldAsString("CatName");
    if (node.code.size() < 4) {
      nodes.push_back(node);
      // An index stays valid when push_back moves the nodes; a pointer would not.
      genre_index = nodes.size() - 1;
      have_genre = true;
      continue;
    }
    if (have_genre) {
      node.level = 1;
      node.parent_text = nodes[genre_index].text;
    }
    nodes.push_back(node);
  }
  query.Close();
  return nodes;
}

}  // namespace korvel
