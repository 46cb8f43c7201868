// Choices of a run beyond the fixed behaviour; all off by default.
#pragma once

#include <filesystem>
#include <vector>

#include "harvest/result_file.h"

namespace korvel {

// When the pause between requests is counted from.
enum class Pace {
  AfterAnswer,   // the pause follows each answer (backs off by itself when the site slows)
  FromStart,     // each request starts no sooner than the pause after the previous one started
};

struct RunOptions {
  bool all_pages = false;      // follow listing pages 2, 3, ... after page 1
  int page_cap = 100;          // at most this many listing pages per pair
  bool no_duplicates = false;  // a detail page already written in this run is skipped
  CsvEncoding encoding = CsvEncoding::Cp932;
  // A value a spreadsheet would take for a formula is written with a leading
  // apostrophe (see GuardFormulas).
  bool csv_guard = false;
  // Earlier result files: a business whose detail page one of them holds is
  // neither downloaded nor written.
  std::vector<std::filesystem::path> skip_known;
  // With skip_known: the rows of those files whose businesses the pairs read
  // to their end no longer list go here, like a result file. Empty: none.
  std::filesystem::path gone_file;
  // When the run ends with rows, also NAME.xlsx beside NAME.csv. How the
  // result is delivered is the host's choice: a journal does not record it.
  bool save_workbook = false;
  // Likewise NAME.kml, a map of the rows with a position.
  bool save_map = false;
  // The window's choice: the gone rows go to NAME_掲載終了.csv beside the
  // result file (it sets gone_file when a run starts).
  bool gone_beside_result = false;
  Pace pace = Pace::AfterAnswer;
  // How long the run waits for a site that stopped answering before it ends
  // as unreachable; 0 ends at once.
  int wait_for_site_minutes = 60;
};

}  // namespace korvel
