// The detail scan on an arbitrary page: a row of thirteen values that the
// result file writes as one complete line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/page_lines.h"
#include "harvest/result_file.h"
#include "site/detail_page.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const korvel::ResultRow row = korvel::ScanDetailPage(korvel::PageLines(std::string(bytes)), "http://127.0.0.1/spot/1/");
  if (row[12] != "http://127.0.0.1/spot/1/") std::abort();
  const std::string line = korvel::ResultFile::FormatRow(row);
  if (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) std::abort();
  return 0;
}
