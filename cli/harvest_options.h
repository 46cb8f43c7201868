// The options of korvel-cli harvest, as given, and what the run takes of them.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/selection_options.h"
#include "cli/site_options.h"
#include "harvest/run_option_list.h"
#include "harvest/run_options.h"

namespace korvel::cli {

struct HarvestOptions {
  std::string out;
  SelectionOptions selection;
  SiteOptions site;
  std::string db;
  std::string failed;
  bool all_pages = false;
  int page_cap = 100;
  bool no_duplicates = false;
  std::string encoding = "cp932";
  bool csv_guard = false;
  bool resume = false;
  bool force = false;
  std::vector<std::string> skip_known;
  std::string gone;
  bool workbook = false;
  std::string pace = "answer";
  int wait_for_site_minutes = 60;
  // The run options given on the command line: with --resume each must be the journal's.
  std::vector<RunOption> run_options_given;
};

// --failed, --db, --resume, --force.
void AddFileOptions(CLI::App& cmd, HarvestOptions& o);
// The options that belong to the run and are recorded in its journal.
void AddRunOptions(CLI::App& cmd, HarvestOptions& o);
// The options of this session alone: the workbook, the pace, the wait for the site.
void AddSessionOptions(CLI::App& cmd, HarvestOptions& o);

// Fills run_options_given once cmd has parsed its options.
void NoteRunOptionsGiven(const CLI::App& cmd, HarvestOptions& o);

// The run's options from the command line's.
RunOptions RunOptionsOf(const HarvestOptions& o);

}  // namespace korvel::cli
