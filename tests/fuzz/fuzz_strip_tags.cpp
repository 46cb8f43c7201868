// StripTags on arbitrary bytes: never longer, and nothing left to strip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string out = korvel::StripTags(bytes);
  if (out.size() > size) std::abort();
  // Whatever remains holds no "<" that a ">" follows.
  const size_t open = out.find('<');
  if (open != std::string::npos && out.find('>', open) != std::string::npos) std::abort();
  return 0;
}
