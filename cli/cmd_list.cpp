// korvel-cli list prefectures|cities N|categories: the reference tables as the
// window reads them, one row a line (code, tab, name) in UTF-8.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <functional>
#include <optional>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/database_messages.h"
#include "cli/exit_code.h"
#include "cli/selection_options.h"
#include "common/program_paths.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"
#include "platform/path_text.h"

namespace korvel::cli {
namespace {

struct ListOptions {
  std::string db_file;
  std::string prefecture;  // a number or a name, UTF-8
};

void PrintLine(const std::string& text) { std::cout << text << '\n'; }

// A prefecture's number is its position in AreaID order.
void ListPrefectures(Database& connection) {
  int area_id = 0;
  for (const std::string& name : ReadPrefectureNames(connection)) PrintLine(std::to_string(++area_id) + "\t" + name);
}

// A prefecture the database does not hold is a usage error.
std::optional<std::string> ListCities(Database& connection, const std::string& prefecture) {
  int area_id = 0;
  if (auto err = FindPrefecture(prefecture, ReadPrefectureNames(connection), area_id)) return err;
  for (const Municipality& city : ReadMunicipalities(connection, area_id)) PrintLine(city.code + "\t" + city.name);
  return std::nullopt;
}

// Kinds are indented under the genre before them.
void ListCategories(Database& connection) {
  for (const CategoryNode& node : ReadCategoryTree(connection))
    PrintLine((node.level == 1 ? "  " : "") + node.code + "\t" + node.text);
}

// A database that is missing or cannot be read is a usage error, as for every command.
ExitCode RunList(const ListOptions& options, const std::function<std::optional<std::string>(Database&)>& list) {
  const std::filesystem::path path = options.db_file.empty() ? DatabasePath() : platform::PathFromUtf8(options.db_file);
  Database connection;
  if (!connection.SetUp(path, Database::Access::ReadOnly))
    return Fail("list", ExitCode::Usage, "no reference database at " + platform::PathToUtf8(path));
  try {
    if (auto err = list(connection)) return Fail("list", ExitCode::Usage, *err);
  } catch (const DbError& e) {
    return Fail("list", ExitCode::Usage, DatabaseProblem(e, path));
  }
  return ExitCode::Done;
}

// A lister that cannot fail on its own.
template <typename Lister>
std::function<std::optional<std::string>(Database&)> Always(Lister list) {
  return [list](Database& connection) -> std::optional<std::string> {
    list(connection);
    return std::nullopt;
  };
}

RegisterCommand reg([](CLI::App& app) {
  auto options = std::make_shared<ListOptions>();
  CLI::App* list = app.add_subcommand("list", "Print the prefectures, municipalities or categories");
  list->add_option("--db", options->db_file, "Reference database file (default: db/krv_data.db, or the shipped one when installed)")
      ->take_last();
  list->require_subcommand(1);

  CLI::App* prefectures = list->add_subcommand("prefectures", "Prefecture number and name");
  prefectures->fallthrough();
  prefectures->callback([options] { SetExitCode(RunList(*options, Always(ListPrefectures))); });

  CLI::App* cities = list->add_subcommand("cities", "Municipality code and name of one prefecture");
  cities->add_option("prefecture", options->prefecture, "Prefecture by number (1 to 47) or name (東京都, or 東京)")
      ->required();
  cities->fallthrough();
  cities->callback([options] {
    SetExitCode(RunList(*options, [&](Database& connection) { return ListCities(connection, options->prefecture); }));
  });

  CLI::App* categories = list->add_subcommand("categories", "Genres with their kinds of business");
  categories->fallthrough();
  categories->callback([options] { SetExitCode(RunList(*options, Always(ListCategories))); });
});

}  // namespace
}  // namespace korvel::cli
