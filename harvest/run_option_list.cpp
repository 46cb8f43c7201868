/*
 * Compares two sets of options one option at a time and merges a run's options with a session's.
 * Paths are made absolute before comparing, so a relative and an absolute spelling of one file can
 * agree.
 */
#include "harvest/run_option_list.h"

#include <filesystem>
#include <vector>

namespace korvel {
namespace {

// An empty path, meaning no file, stays empty; when the lookup fails the path is compared as
// given.
std::filesystem::path Absolute(const std::filesystem::path& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute;
}

// Order counts: the lists {a, b} and {b, a} differ.
bool SameFiles(const std::vector<std::filesystem::path>& a, const std::vector<std::filesystem::path>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Absolute(a[i]) != Absolute(b[i])) return false;
  return true;
}

}  // namespace

bool SameRunOption(RunOption option, const RunOptions& a, const RunOptions& b) {
  switch (option) {
    case RunOption::AllPages: return a.all_pages == b.all_pages;
    case RunOption::PageCap: return a.page_cap == b.page_cap;
    case RunOption::NoDuplicates: return a.no_duplicates == b.no_duplicates;
    case RunOption::Encoding: return a.encoding == b.encoding;
    case RunOption::CsvGuard: return a.csv_guard == b.csv_guard;
    case RunOption::SkipKnown: return SameFiles(a.skip_known, b.skip_known);
    case RunOption::GoneFile: return Absolute(a.gone_file) == Absolute(b.gone_file);
  }
  return false;
}

RunOptions ResumedOptions(const RunOptions& run, const RunOptions& session) {
  // Starting from the run's copy, a field not overwritten below stays the run's.
  RunOptions options = run;
  options.save_workbook = session.save_workbook;
  options.save_map = session.save_map;
  options.gone_beside_result = session.gone_beside_result;
  options.pace = session.pace;
  options.wait_for_site_minutes = session.wait_for_site_minutes;
  return options;
}

}  // namespace korvel
