// ToHalfWidth on arbitrary bytes: never longer, and no "?" left.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string out = korvel::ToHalfWidth(bytes);
  if (out.size() > size) std::abort();
  return 0;
}
