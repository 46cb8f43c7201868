// korvel-cli listing CITYID CATCODE --out FILE: one pair of a municipality and a
// category walked as a run would, into a result file.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/database_messages.h"
#include "cli/exit_code.h"
#include "cli/failure_text.h"
#include "cli/interruption.h"
#include "cli/nearest_codes.h"
#include "cli/option_checks.h"
#include "cli/outcome_text.h"
#include "cli/site_options.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "harvest/listing_scan.h"
#include "harvest/result_file.h"
#include "harvest/run_context.h"
#include "harvest/run_outcome.h"
#include "platform/path_text.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"

namespace korvel::cli {
namespace {

struct ListingOptions {
  std::string city_id;
  std::string cat_code;
  std::string out;
  std::string db;
  SiteOptions site;
};

// Both codes become parts of the page addresses, so only their own characters pass.
std::string CheckCityId(const std::string& id) {
  if (id.size() < 2) return "CITYID is a municipality code of at least two digits";
  for (char c : id)
    if (c < '0' || c > '9') return "CITYID is a municipality code of digits only";
  return {};
}

std::string CheckCatCode(const std::string& code) {
  if (code.empty()) return "CATCODE must not be empty";
  for (char c : code) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_';
    if (!ok) return "CATCODE holds letters, digits, \"-\" and \"_\" only";
  }
  return {};
}

ExitCode Fail(ExitCode code, const std::string& reason) { return cli::Fail("listing", code, reason); }

// The pair must be one the reference database holds, as for a harvest: a code
// it does not know is a usage error before any request, not an empty listing.
std::optional<std::string> CheckPair(const ListingOptions& o) {
  const std::filesystem::path db_path = o.db.empty() ? DatabasePath() : platform::PathFromUtf8(o.db);
  Database connection;
  if (!connection.SetUp(db_path, Database::Access::ReadOnly))
    return "the reference database " + platform::PathToUtf8(db_path) + " is missing";
  try {
    std::vector<std::string> kinds, genres;
    for (const CategoryNode& node : ReadCategoryTree(connection)) (node.level == 0 ? genres : kinds).push_back(node.code);
    if (std::find(kinds.begin(), kinds.end(), o.cat_code) == kinds.end()) {
      if (std::find(genres.begin(), genres.end(), o.cat_code) != genres.end())
        return "\"" + o.cat_code + "\" is a genre; CATCODE is a kind of business (korvel-cli list categories)";
      return "no kind of business with code \"" + o.cat_code + "\"" + DidYouMean(NearestCodes(o.cat_code, kinds)) +
             " (korvel-cli list categories)";
    }
    const int prefectures = static_cast<int>(ReadPrefectureNames(connection).size());
    for (int area_id = 1; area_id <= prefectures; ++area_id)
      for (const Municipality& city : ReadMunicipalities(connection, area_id))
        if (city.code == o.city_id) return std::nullopt;
    return "no municipality with code " + o.city_id + " (korvel-cli list cities N)";
  } catch (const DbError& e) {
    return DatabaseProblem(e, db_path);
  }
}

ExitCode RunListing(const ListingOptions& options) {
  Connection connection;
  if (auto err = ApplySiteOptions(options.site, connection)) return Fail(ExitCode::Usage, *err);
  if (auto err = CheckPair(options)) return Fail(ExitCode::Usage, *err);

  ResultFile file;
  if (auto err = file.Open(platform::PathFromUtf8(options.out)))
    return Fail(ExitCode::FileProblem, FileFailureText(*err));
  RunContext ctx = NewRunContext(file, &InterruptionFlag(), ReadSiteSettings());
  ctx.config.proxy = connection.proxy;
  ctx.pair.status_pair = {options.city_id, {}, options.cat_code};
  {
    InterruptionScope stop_ends_the_walk;
    HarvestListing(ctx, options.city_id, options.cat_code);
  }
  const auto close_error = file.Close();

  std::cout << "count: " << ctx.pair.listing_count << "\n"
            << "approximate: " << (ctx.pair.count_is_approximate ? "yes" : "no") << "\n"
            << "entries reached: " << ctx.pair.entries_done << "\n"
            << "failed downloads: " << ctx.counters.failed_downloads << "\n";
  OutcomeFacts facts = FactsOf(ctx, Interrupted(), ctx.counters.rows_written > 0);
  facts.file_error = facts.file_error || close_error.has_value();
  const RunOutcome outcome = DecideOutcome(facts);
  const ExitCode code = ExitCodeFor(outcome);
  switch (outcome) {
    case RunOutcome::Completed: return code;
    case RunOutcome::FileError: {
      const std::optional<platform::FileFailure> failure = ctx.counters.write_failed ? ctx.counters.write_error : close_error;
      return Fail(code, failure ? FileFailureText(*failure) : "the result file could not be written");
    }
    case RunOutcome::Cancelled:
      return Fail(code, "interrupted before the end of the listing; the rows written are whole");
    case RunOutcome::Unreachable: return Fail(code, UnreachableText(ctx));
    case RunOutcome::FailedPages: return Fail(code, "no row: " + FailedPagesText(ctx.counters.failed_pages));
    case RunOutcome::Incomplete:
      return Fail(code, FailedPagesText(ctx.counters.failed_pages) + ", so the file lacks what they list");
    case RunOutcome::NothingFound:
    case RunOutcome::Failed: break;
  }
  return Fail(code, ctx.pair.listing_count <= 0 ? "no row: the pair has no entries"
                                           : "no row: no entry found on the listing page");
}

RegisterCommand reg([](CLI::App& app) {
  auto options = std::make_shared<ListingOptions>();
  CLI::App* cmd = app.add_subcommand(
      "listing",
      "Write the rows of one municipality and kind's first listing page to a result file.\n"
      "Read the hit count of one municipality and category, walk its first listing page and write the\n"
      "header and one row per entry reached to a result file. Prints the count, whether it was\n"
      "approximate and the entries reached. Exit 0 when a row was written, 1 when the pair has none,\n"
      "2 on a usage error (a code the reference database does not hold included), 3 when the site could\n"
      "not be reached, 4 when --out cannot be written, 5 when pages failed for good and no row was\n"
      "written, 6 when rows were written but pages failed for good, 130 when interrupted.");
  cmd->add_option("CITYID", options->city_id, "Municipality code, e.g. 13101")->required()->check(CheckCityId);
  cmd->add_option("CATCODE", options->cat_code, "Category code, e.g. ramen")->required()->check(CheckCatCode);
  cmd->add_option("--out", options->out, "Result file to create (cp932 CSV)")
      ->required()
      ->take_last()
      ->check(FileName());
  cmd->add_option("--db", options->db, "Reference database to read instead of the shipped one")->take_last();
  AddSiteOptions(*cmd, options->site);
  cmd->callback([options] { SetExitCode(RunListing(*options)); });
});

}  // namespace
}  // namespace korvel::cli
