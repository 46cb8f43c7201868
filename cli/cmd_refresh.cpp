// korvel-cli refresh categories|areas: the maintenance commands that rebuild
// T03_CATEGORY or T02_CITY from the site, without a window.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/option_checks.h"
#include "common/build_settings.h"
#include "common/encoding.h"
#include "common/program_paths.h"
#include "refdb/area_refresh.h"
#include "refdb/category_refresh.h"
#include "refdb/refdb.h"
#include "platform/path_text.h"

namespace korvel::cli {
namespace {

struct RefreshOptions {
  std::string site;
  std::string db_file;
  int pause_ms = -1;
};

using Command = RefreshResult (*)(RefreshContext&);

struct CommandKind {
  const char* table;
  Command run;
  int default_pause_ms;
  const char* done_message;  // UTF-8
};

void PrintSummary(const CommandKind& kind, const RefreshResult& result) {
  std::cout << kind.table << ": " << result.rows_inserted << " rows inserted, " << result.failed_inserts
            << " failed inserts, " << result.pages_fetched << " pages fetched, "
            << (result.committed ? "committed" : "rolled back") << "\n";
}

void RunRefresh(const RefreshOptions& options, const CommandKind& kind) {
  // A root from the environment is checked as --site is.
  if (options.site.empty()) {
    if (auto err = CheckSettings()) {
      std::cerr << "korvel-cli refresh: " << *err << "\n";
      SetExitCode(2);
      return;
    }
  }
  std::string no_user_copy;
  const std::filesystem::path db_path =
      options.db_file.empty() ? MaintenanceDatabasePath(&no_user_copy) : std::filesystem::path(options.db_file);
  if (db_path.empty()) {
    std::cerr << "korvel-cli refresh: " << no_user_copy << "\n";
    SetExitCode(1);
    return;
  }
  Database connection;
  if (!connection.SetUp(db_path)) {
    std::cerr << "korvel-cli refresh: no reference database at " << platform::PathToUtf8(db_path) << "\n";
    SetExitCode(1);
    return;
  }
  Query query(connection);
  RefreshContext ctx(query);
  ctx.site_root = options.site.empty() ? SiteRoot() : options.site;
  ctx.pause_ms = options.pause_ms >= 0 ? options.pause_ms : kind.default_pause_ms;
  ctx.hooks.show_status = [](const std::string& text) {
    if (!text.empty()) std::cout << Cp932ToUtf8(text) << std::endl;
  };
  try {
    const RefreshResult result = kind.run(ctx);
    if (result.committed) {
      std::cout << kind.done_message << "\n";
    } else {
      std::cerr << Cp932ToUtf8(RefreshFailureMessage(result)) << "\n";
    }
    PrintSummary(kind, result);
    SetExitCode(result.committed ? 0 : 1);
  } catch (const DbError& e) {
    std::cerr << "korvel-cli refresh: " << Cp932ToUtf8(e.what()) << "\n";
    SetExitCode(1);
  }
}

RegisterCommand reg([](CLI::App& app) {
  auto options = std::make_shared<RefreshOptions>();
  CLI::App* refresh = app.add_subcommand(
      "refresh",
      "Rebuild the category or municipality table from the site (all or nothing)");
  refresh->footer(
      "Exit 0 when the rebuilt table was committed, 1 when it was rolled back (a page\n"
      "could not be fetched) or the database failed, 2 for a usage error.");
  refresh->add_option("--site", options->site, "Site root (http(s)://host/), overriding the build's")
      ->check([](const std::string& root) { return ValidateSiteRoot(root).value_or(""); });
  refresh->add_option("--db", options->db_file, "Reference database file (default: db/krv_data.db, or the user's copy when installed)");
  refresh->add_option("--pause", options->pause_ms,
                      "Pause after each download in milliseconds (default: none for categories, "
                      "the area refresh pause for areas)")
      ->type_name("MS")
      ->check(WholeNumberFrom(0, "milliseconds"));
  refresh->require_subcommand(1);

  static const CommandKind kCategories{"T03_CATEGORY", RefreshCategories, 0, "完了"};
  CLI::App* categories = refresh->add_subcommand("categories", "Rebuild T03_CATEGORY from phonebook/ pages");
  categories->fallthrough();
  categories->callback([options] { RunRefresh(*options, kCategories); });

  CLI::App* areas = refresh->add_subcommand("areas", "Rebuild T02_CITY from the 47 address/NN/ pages");
  areas->fallthrough();
  areas->callback([options] {
    const CommandKind kind{"T02_CITY", RefreshAreas, AreaRefreshPauseMs(), "終了"};
    RunRefresh(*options, kind);
  });
});

}  // namespace
}  // namespace korvel::cli
