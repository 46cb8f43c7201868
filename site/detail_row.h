// What a detail page gives: the thirteen values of one row of the result
// file, in column order, UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace korvel {

// The columns by name: row[column::kPhone].
namespace column {
enum : size_t {
  kName,
  kKana,
  kGenres,
  kPostalCode,
  kAddress,
  kPhone,
  kStations,
  kDistance,
  kElevation,
  kLatitude,
  kLongitude,
  kMapCode,
  kPageUrl,
  kCount,
};
}  // namespace column

using ResultRow = std::array<std::string, column::kCount>;

}  // namespace korvel
