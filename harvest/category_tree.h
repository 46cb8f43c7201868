// The category tree as a run reads it, built from the category table.
#pragma once

#include <vector>

#include "harvest/run_host.h"

namespace korvel {

class Query;

// Nodes in tree order: a code shorter than 4 bytes starts a genre (level 0);
// any other row is a kind under the current genre, or a top-level node when no
// genre came before it. Node texts are " " + CatName, as the window shows them.
std::vector<CategoryNode> ReadCategoryTree(Query& query);

}  // namespace korvel
