/*
 * Binds the harvest command's flags to the fields of a HarvestOptions and turns the parsed fields
 * into the engine's RunOptions. The three Add functions hand CLI11 references to those fields, so
 * the object must outlive the parse that fills them. Only after that parse do NoteRunOptionsGiven,
 * which records which run options were typed, and RunOptionsOf, which converts the values, have
 * anything to read.
 */
#include "cli/harvest_options.h"

#include "cli/failure_text.h"
#include "cli/option_checks.h"
#include "harvest/page_fetch.h"
#include "platform/path_text.h"

namespace korvel::cli {

void AddFileOptions(CLI::App& cmd, HarvestOptions& o) {
  // With take_last a repeated option keeps its last value, where CLI11 would otherwise reject the
  // repetition.
  cmd.add_option("--failed", o.failed, "Write the addresses of the pages that failed for good (and of the businesses removed\n"
                 "since they were listed) to this file")
      ->take_last();
  cmd.add_option("--db", o.db, "Reference database to read instead of the shipped one")->take_last();
  cmd.add_flag("--resume", o.resume, "Go on with the interrupted run of --out, from its journal (FILE.krvjob)");
  cmd.add_flag("--force", o.force, "Start anew even when --out has the journal of an interrupted run");
}

void AddRunOptions(CLI::App& cmd, HarvestOptions& o) {
  cmd.add_flag("--all-pages", o.all_pages, "Follow every listing page of a pair to the listing's end, not only the first");
  // The help quotes o.page_cap as it stands at registration, so the field must still hold its
  // default here.
  cmd.add_option("--page-cap", o.page_cap,
                 "With --all-pages: at most this many listing pages per pair (default " + std::to_string(o.page_cap) + ")")
      ->type_name("N")
      ->take_last()
      ->check(WholeNumberFrom(1, "pages"));
  // Takes one or more files after a single flag, and without take_last repeated flags add to the
  // list.
  cmd.add_option("--skip-known", o.skip_known,
                 "Earlier result files: businesses they hold are neither downloaded nor written")
      ->expected(1, -1);
  cmd.add_option("--gone", o.gone,
                 "With --skip-known: write the rows of the earlier files whose businesses the pairs read to their\n"
                 "end no longer list (closed or moved) to this file, like the result file")
      ->take_last()
      ->check(FileName());
  cmd.add_flag("--no-duplicates", o.no_duplicates, "Write a business listed under several kinds only once");
  cmd.add_option("--encoding", o.encoding, "Encoding of the result file: cp932 (default) or utf8 (with BOM)")
      ->take_last()
      ->check(CLI::IsMember({"cp932", "utf8"}));
  cmd.add_flag("--csv-guard", o.csv_guard,
               "Write a value beginning with =, +, -, @, tab or CR with a leading ' (against formula injection)");
}

void AddSessionOptions(CLI::App& cmd, HarvestOptions& o) {
  cmd.add_flag("--workbook", o.workbook, "Also write FILE.xlsx beside the result file when the run ends with rows");
  cmd.add_option("--pace", o.pace,
                 "When the pause is counted: answer (default: after each answer, slowing down with the site) or\n"
                 "start (from the start of the previous request, one request at a time)")
      ->take_last()
      ->check(CLI::IsMember({"answer", "start"}));
  cmd.add_option("--wait-for-site", o.wait_for_site_minutes,
                 "When the site stops answering during a run, wait this many minutes for it to come back\n"
                 "(default 60; 0 ends the run at once). One page's tries together end after " +
                     std::to_string(kPageDeadlineS) + " s")
      ->type_name("MINUTES")
      ->take_last()
      ->check(WholeNumberFrom(0, "minutes"));
}

void NoteRunOptionsGiven(const CLI::App& cmd, HarvestOptions& o) {
  o.run_options_given.clear();
  // Counts occurrences instead of comparing values, so a typed "--page-cap 100" is noted although
  // it equals the default. CLI11's count throws for a name cmd lacks, so every flag of kRunOptions
  // must be registered first.
  for (RunOption option : kRunOptions)
    if (cmd.count(RunOptionFlag(option)) > 0) o.run_options_given.push_back(option);
}

RunOptions RunOptionsOf(const HarvestOptions& o) {
  RunOptions options;
  options.all_pages = o.all_pages;
  options.page_cap = o.page_cap;
  options.no_duplicates = o.no_duplicates;
  // Anything but "utf8" becomes Cp932; the IsMember check on --encoding has already turned other
  // words away at parsing.
  options.encoding = o.encoding == "utf8" ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
  options.csv_guard = o.csv_guard;
  for (const auto& file : o.skip_known) options.skip_known.emplace_back(platform::PathFromUtf8(file));
  // Without --gone, gone_file keeps the value RunOptions starts with.
  if (!o.gone.empty()) options.gone_file = platform::PathFromUtf8(o.gone);
  options.save_workbook = o.workbook;
  options.pace = o.pace == "start" ? Pace::FromStart : Pace::AfterAnswer;
  options.wait_for_site_minutes = o.wait_for_site_minutes;
  return options;
}

}  // namespace korvel::cli
