// The line cuts of the two maintenance scans (category codes, municipality
// codes and names) on every converted line of an arbitrary page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/encoding.h"
#include "common/page_lines.h"
#include "common/text.h"
#include "site/site_pages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (const auto& raw : korvel::PageLines(std::string(bytes))) {
    const std::string line = korvel::Utf8ToCp932(korvel::Trim(raw));
    for (const std::string& cut :
         {korvel::CutCategoryCode(line), korvel::CutCityCode(line), korvel::CutCityName(line)}) {
      if (cut.size() > line.size()) std::abort();
    }
  }
  return 0;
}
