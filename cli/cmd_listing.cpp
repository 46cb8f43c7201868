// korvel-cli listing CITYID CATCODE --out FILE: one pair of a municipality and a
// category walked as a run would, into a result file.
#include <CLI/CLI.hpp>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/option_checks.h"
#include "cli/site_options.h"
#include "common/build_settings.h"
#include "common/encoding.h"
#include "common/program_paths.h"
#include "harvest/listing_scan.h"
#include "harvest/result_file.h"
#include "harvest/run_context.h"

namespace korvel::cli {
namespace {

struct ListingOptions {
  std::string city_id;
  std::string cat_code;
  std::string out;
  SiteOptions site;
};

std::atomic<bool> g_stop{false};

extern "C" void OnInterrupt(int) { g_stop = true; }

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

int Fail(const std::string& reason) {
  std::cerr << "korvel-cli listing: " << reason << "\n";
  return 1;
}

int RunListing(const ListingOptions& options) {
  if (auto err = ApplySiteOptions(options.site)) {
    std::cerr << "korvel-cli listing: " << *err << "\n";
    return 2;  // a usage error, as for every command
  }

  ResultFile file;
  if (auto err = file.Open(options.out)) return Fail(*err);
  RunContext ctx = NewRunContext(file, &g_stop);
  ctx.status_text = options.city_id + " - " + options.cat_code;
  const auto previous = std::signal(SIGINT, OnInterrupt);
  HarvestListing(ctx, options.city_id, options.cat_code);
  std::signal(SIGINT, previous);
  const auto close_error = file.Close();

  std::cout << "count: " << ctx.listing_count << "\n"
            << "approximate: " << (ctx.count_is_approximate ? "yes" : "no") << "\n"
            << "entries reached: " << ctx.entries_done << "\n"
            << "failed downloads: " << ctx.failed_downloads << "\n";
  if (ctx.write_failed) return Fail(ctx.write_error);
  if (close_error) return Fail(*close_error);
  if (g_stop) return Fail("stopped before the end of the listing");
  if (ctx.rows_written > 0) return 0;
  if (!ctx.last_download.ok()) return Fail("no row: " + ctx.last_download.message);
  return Fail(ctx.listing_count <= 0 ? "no row: the pair has no entries" : "no row: no entry found on the listing page");
}

RegisterCommand reg([](CLI::App& app) {
  auto options = std::make_shared<ListingOptions>();
  CLI::App* cmd = app.add_subcommand(
      "listing",
      "Read the hit count of one municipality and category, walk its first listing page and write the\n"
      "header and one row per entry reached to a result file. Prints the count, whether it was\n"
      "approximate and the entries reached. Exit 0 when a row was written, 1 when not, 2 on a usage error.");
  cmd->add_option("CITYID", options->city_id, "Municipality code, e.g. 13101")->required()->check(CheckCityId);
  cmd->add_option("CATCODE", options->cat_code, "Category code, e.g. ramen")->required()->check(CheckCatCode);
  cmd->add_option("--out", options->out, "Result file to create (cp932 CSV)")->required()->check(FileName());
  AddSiteOptions(*cmd, options->site);
  cmd->callback([options] { SetExitCode(RunListing(*options)); });
});

}  // namespace
}  // namespace korvel::cli
