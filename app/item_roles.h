// The data roles the window's lists and tree keep beside each row's text.
#pragma once

#include <Qt>

namespace korvel::app {

// Node data role holding the node's category code; area rows keep
// their prefecture number or municipality code under the same role.
inline constexpr int kCodeRole = Qt::UserRole;
// Node data role holding the category's name as the database has it (the tree shows it indented).
inline constexpr int kNameRole = Qt::UserRole + 1;

}  // namespace korvel::app
