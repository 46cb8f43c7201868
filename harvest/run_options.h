// Choices of a run beyond the fixed behaviour; all off by default.
#pragma once

#include "harvest/result_file.h"

namespace korvel {

struct RunOptions {
  bool all_pages = false;      // follow listing pages 2, 3, ... after page 1
  int page_cap = 100;          // at most this many listing pages per pair
  bool no_duplicates = false;  // a detail page already written in this run is skipped
  CsvEncoding encoding = CsvEncoding::Cp932;
};

}  // namespace korvel
