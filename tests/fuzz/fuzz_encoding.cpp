// UTF-8 to cp932 and back on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string cp932 = korvel::Utf8ToCp932(bytes);
  // Every character becomes at most two bytes: never longer than its UTF-8 form.
  if (cp932.size() > size) std::abort();
  (void)korvel::Cp932ToUtf8(bytes);
  (void)korvel::Utf8ToCp932(korvel::Cp932ToUtf8(cp932));
  return 0;
}
