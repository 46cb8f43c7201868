// korvel-cli refresh categories|areas: the maintenance commands that rebuild
// T03_CATEGORY or T02_CITY from the site, without a window.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/database_messages.h"
#include "cli/exit_code.h"
#include "cli/failure_text.h"
#include "cli/interruption.h"
#include "cli/site_options.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "platform/path_text.h"
#include "refdb/refdb.h"
#include "refresh/area_refresh.h"
#include "refresh/category_refresh.h"

namespace korvel::cli {
namespace {

struct RefreshOptions {
  SiteOptions site;
  std::string db_file;
};

using Command = RefreshResult (*)(RefreshContext&);

struct CommandKind {
  const char* table;
  Command run;
  int default_pause_ms;
  const char* step;  // what each status of the rebuild stands for, read
};

ExitCode Fail(ExitCode code, const std::string& reason) { return cli::Fail("refresh", code, reason); }

void PrintSummary(const CommandKind& kind, const RefreshResult& result) {
  std::cout << kind.table << ": " << result.rows_inserted << " rows inserted, " << result.failed_inserts
            << " failed inserts, " << result.pages_fetched << " pages fetched, "
            << (result.committed ? "committed" : "rolled back") << "\n";
}

ExitCode RunRefresh(const RefreshOptions& options, const CommandKind& kind) {
  // The settings are checked as for every command, though the pause has a
  // default of its own here.
  Connection chosen;
  if (auto err = ApplySiteOptions(options.site, chosen)) return Fail(ExitCode::Usage, *err);
  std::string no_user_copy;
  const std::filesystem::path db_path =
      options.db_file.empty() ? MaintenanceDatabasePath(&no_user_copy) : platform::PathFromUtf8(options.db_file);
  if (db_path.empty()) return Fail(ExitCode::Usage, no_user_copy);
  Database connection;
  if (!connection.SetUp(db_path))
    return Fail(ExitCode::Usage, "no reference database at " + platform::PathToUtf8(db_path));
  RefreshContext ctx(connection);
  ctx.site_root = chosen.site_root;
  ctx.proxy = chosen.proxy;
  ctx.pause_ms = options.site.pause_ms >= 0 ? options.site.pause_ms : kind.default_pause_ms;
  // Ctrl-C sets the flag the rebuild checks between pages and within a download.
  ctx.stop = &InterruptionFlag();
  // The engine's status texts are the window's (Japanese); a line of our own
  // is said for each of them instead.
  int steps = 0;
  ctx.hooks.show_status = [&](const std::string& text) {
    if (!text.empty()) std::cout << kind.step << " " << ++steps << " read" << std::endl;
  };
  try {
    InterruptionScope stop_rolls_back;
    const RefreshResult result = kind.run(ctx);
    PrintSummary(kind, result);
    if (result.cancelled)
      return Fail(ExitCode::Interrupted, "interrupted; the rebuild was rolled back and the table is as it was");
    if (result.read_nothing)
      return Fail(ExitCode::NothingWritten,
                  "the site's pages named no row; the rebuild was rolled back and the table is as it was");
    if (!result.committed)
      return Fail(ExitCode::NothingWritten, "the page " + result.failed_page + " could not be fetched (" +
                                                FetchFailureText(result.failure, result.failed_status) +
                                                "); the rebuild was rolled back and the table is as it was");
    std::cout << "done: " << kind.table << " rebuilt from " << ctx.site_root << "\n";
    return ExitCode::Done;
  } catch (const DbError& e) {
    return Fail(ExitCode::NothingWritten, DatabaseProblem(e, db_path) + "; the table is as it was");
  }
}

RegisterCommand reg([](CLI::App& app) {
  auto options = std::make_shared<RefreshOptions>();
  CLI::App* refresh = app.add_subcommand(
      "refresh",
      "Rebuild the category or municipality table from the site (all or nothing)");
  refresh->footer(
      "Exit 0 when the rebuilt table was committed, 1 when it was rolled back (a page\n"
      "could not be fetched) or the database failed, 2 for a usage error, 130 when interrupted\n"
      "(rolled back).");
  AddSiteOptions(*refresh, options->site,
                 "none for categories; " + std::to_string(AreaRefreshPauseMs()) +
                     " for areas, or KORVEL_AREA_PAUSE_MS when set");
  refresh->add_option("--db", options->db_file,
                      "Reference database file (default: db/krv_data.db, or the user's copy when installed)")
      ->take_last();
  refresh->require_subcommand(1);

  static const CommandKind kCategories{"T03_CATEGORY", RefreshCategories, 0, "genre"};
  CLI::App* categories = refresh->add_subcommand("categories", "Rebuild T03_CATEGORY from phonebook/ pages");
  categories->fallthrough();
  categories->callback([options] { SetExitCode(RunRefresh(*options, kCategories)); });

  CLI::App* areas = refresh->add_subcommand("areas", "Rebuild T02_CITY from the 47 address/NN/ pages");
  areas->fallthrough();
  areas->callback([options] {
    const CommandKind kind{"T02_CITY", RefreshAreas, AreaRefreshPauseMs(), "prefecture"};
    SetExitCode(RunRefresh(*options, kind));
  });
});

}  // namespace
}  // namespace korvel::cli
