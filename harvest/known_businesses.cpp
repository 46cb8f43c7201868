#include "harvest/known_businesses.h"

#include "common/encoding.h"
#include "harvest/result_file_reader.h"

namespace korvel {

std::string SitePathOf(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  const size_t slash = address.find('/', scheme + 3);
  return slash == std::string_view::npos ? std::string() : std::string(address.substr(slash + 1));
}

std::optional<std::string> KnownBusinesses::Read(const std::vector<std::filesystem::path>& result_files) {
  for (const auto& path : result_files) {
    ResultTable table;
    if (auto error = ReadResultFile(path, table)) return error;
    // The run compares cp932 addresses; the address column is ASCII in practice.
    for (const ResultRow& row : table.rows)
      if (!row[12].empty()) paths_.insert(SitePathOf(Utf8ToCp932(row[12])));
  }
  return std::nullopt;
}

}  // namespace korvel
