#include "harvest/known_businesses.h"

#include "harvest/result_file_reader.h"

namespace korvel {

std::string SitePathOf(std::string_view address) {
  const size_t scheme = address.find("://");
  if (scheme == std::string_view::npos) return std::string(address);
  const size_t slash = address.find('/', scheme + 3);
  return slash == std::string_view::npos ? std::string() : std::string(address.substr(slash + 1));
}

// Row by row, keeping only the detail pages' paths: memory grows with the
// number of businesses, not with the size of the files.
std::optional<std::string> KnownBusinesses::Read(const std::vector<std::filesystem::path>& result_files) {
  for (const auto& path : result_files) {
    ResultFileReader reader;
    if (auto error = reader.Open(path)) return error;
    // The run compares UTF-8 addresses; the address column is ASCII in practice.
    for (ResultRow row; reader.Next(row);) {
      const std::string& address = row[12];
      if (!address.empty()) paths_.insert(SitePathOf(RowAsUtf8(row, reader.encoding())[12]));
    }
    if (reader.error()) return reader.error();
  }
  return std::nullopt;
}

}  // namespace korvel
