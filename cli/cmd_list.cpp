// korvel-cli list prefectures|cities N|categories: the reference tables as the
// window reads them, one row a line (code, tab, name) in UTF-8.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/database_messages.h"
#include "common/encoding.h"
#include "common/program_paths.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"
#include "platform/path_text.h"

namespace korvel::cli {
namespace {

struct ListOptions {
  std::string db_file;
  int area_id = 0;
};

void PrintLine(const std::string& cp932) { std::cout << Cp932ToUtf8(cp932) << '\n'; }

// A prefecture's number is its position in AreaID order.
void ListPrefectures(Query& query) {
  int area_id = 0;
  for (const std::string& name : ReadPrefectureNames(query)) PrintLine(std::to_string(++area_id) + "\t" + name);
}

void ListCities(Query& query, int area_id) {
  for (const Municipality& city : ReadMunicipalities(query, area_id)) PrintLine(city.code + "\t" + city.name);
}

// Kinds are indented under the genre before them.
void ListCategories(Query& query) {
  for (const CategoryNode& node : ReadCategoryTree(query))
    PrintLine((node.level == 1 ? "  " : "") + node.code + "\t" + node.text.substr(1));
}

template <typename Lister>
void RunList(const ListOptions& options, Lister list) {
  const std::filesystem::path path = options.db_file.empty() ? DatabasePath() : std::filesystem::path(options.db_file);
  Database connection;
  if (!connection.SetUp(path)) {
    std::cerr << "korvel-cli: no reference database at " << platform::PathToUtf8(path) << "\n";
    SetExitCode(1);
    return;
  }
  Query query(connection);
  try {
    list(query);
  } catch (const DbError& e) {
    // A database that cannot be read is a usage error, as for every command.
    std::cerr << "korvel-cli list: " << DatabaseProblem(e, path) << "\n";
    SetExitCode(2);
  }
}

RegisterCommand reg([](CLI::App& app) {
  auto options = std::make_shared<ListOptions>();
  CLI::App* list = app.add_subcommand("list", "Print the prefectures, municipalities or categories");
  list->add_option("--db", options->db_file, "Reference database file (default: db/krv_data.db, or the shipped one when installed)");
  list->require_subcommand(1);

  CLI::App* prefectures = list->add_subcommand("prefectures", "Prefecture number and name");
  prefectures->fallthrough();
  prefectures->callback([options] { RunList(*options, ListPrefectures); });

  CLI::App* cities = list->add_subcommand("cities", "Municipality code and name of one prefecture");
  cities->add_option("prefecture", options->area_id, "Prefecture number, 1 to 47")
      ->required()
      ->check(CLI::Range(1, 47));
  cities->fallthrough();
  cities->callback([options] {
    RunList(*options, [&](Query& query) { ListCities(query, options->area_id); });
  });

  CLI::App* categories = list->add_subcommand("categories", "Genres with their kinds of business");
  categories->fallthrough();
  categories->callback([options] { RunList(*options, ListCategories); });
});

}  // namespace
}  // namespace korvel::cli
