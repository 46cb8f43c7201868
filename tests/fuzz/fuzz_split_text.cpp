// SplitText: the first byte gives the delimiter's length (0 to 3), then the
// delimiter, then the source. No piece is empty or holds the delimiter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t length = std::min<size_t>(data[0] % 4, size - 1);
  const std::string_view delimiter(reinterpret_cast<const char*>(data) + 1, length);
  const std::string_view source(reinterpret_cast<const char*>(data) + 1 + length, size - 1 - length);
  std::vector<std::string> pieces;
  korvel::SplitText(source, delimiter, pieces);
  size_t total = 0;
  for (const auto& piece : pieces) {
    if (piece.empty()) std::abort();
    if (!delimiter.empty() && korvel::Contains(piece, delimiter)) std::abort();
    total += piece.size();
  }
  if (total > source.size()) std::abort();
  return 0;
}
