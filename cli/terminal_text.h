// Text measured in terminal columns: a full-width character takes two.
#pragma once

#include <cstddef>
#include <string>

namespace korvel::cli {

// Columns that utf8 takes on a terminal.
std::size_t DisplayWidth(const std::string& utf8);

// The longest start of utf8 that fits in columns, cut between characters.
std::string CutToWidth(const std::string& utf8, std::size_t columns);

}  // namespace korvel::cli
