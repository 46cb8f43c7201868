// The resume journal's reader on arbitrary bytes: it never fails loudly, and
// a cut-off record after the complete ones changes nothing it reads.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "harvest/run_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const auto state = korvel::ParseJournal(bytes);
  if (!state) return 0;
  size_t open_rows = 0;
  for (const auto& [pair, rows] : state->rows_of_open_pairs) {
    for (const auto& row : rows)
      if (row.size() > bytes.size()) std::abort();
    open_rows += rows.size();
  }
  if (open_rows > state->all_rows.size()) std::abort();
  const auto cut = korvel::ParseJournal(bytes + "R 1");
  if (!cut || cut->all_rows != state->all_rows || cut->result_size != state->result_size ||
      cut->work_list != state->work_list || cut->site_root != state->site_root ||
      cut->completed_pairs != state->completed_pairs)
    std::abort();
  return 0;
}
