#include "cli/terminal_text.h"

#include <algorithm>

namespace korvel::cli {
namespace {

// The length of the UTF-8 sequence starting with lead (1 for a stray byte).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC0) return 2;
  return 1;
}

// Half-width katakana (U+FF61 to U+FF9F, EF BD A1 to EF BE 9F) take one column
// like ASCII; every other character outside ASCII is taken as full width.
std::size_t Columns(const std::string& utf8, std::size_t at, std::size_t length) {
  if (length == 1) return 1;
  if (length == 3 && static_cast<unsigned char>(utf8[at]) == 0xEF) {
    const auto second = static_cast<unsigned char>(utf8[at + 1]);
    const auto third = static_cast<unsigned char>(utf8[at + 2]);
    if ((second == 0xBD && third >= 0xA1) || second == 0xBE) return 1;
  }
  return 2;
}

}  // namespace

std::size_t DisplayWidth(const std::string& utf8) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    width += Columns(utf8, i, length);
    i += length;
  }
  return width;
}

std::string CutToWidth(const std::string& utf8, std::size_t columns) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t length = std::min(SequenceLength(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    width += Columns(utf8, i, length);
    if (width > columns) return utf8.substr(0, i);
    i += length;
  }
  return utf8;
}

}  // namespace korvel::cli
