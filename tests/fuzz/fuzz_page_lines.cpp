// The page-line reader: no line holds a line end, and the lines hold no more
// bytes than the page (zero bytes stay: the scans count them as damage).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/page_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const auto& line : korvel::PageLines(std::string(bytes))) {
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    total += line.size();
  }
  if (total > size) std::abort();
  return 0;
}
