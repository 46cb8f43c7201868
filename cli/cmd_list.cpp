// korvel-cli list prefectures|cities N|categories: the reference tables as the
// window reads them, one row a line (code, tab, name) in UTF-8.
#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "common/encoding.h"
#include "common/program_paths.h"
#include "refdb/refdb.h"
#include "refdb/statements.h"
#include "platform/path_text.h"

namespace korvel::cli {
namespace {

struct ListOptions {
  std::string db_file;
  int area_id = 0;
};

void PrintLine(const std::string& cp932) { std::cout << Cp932ToUtf8(cp932) << '\n'; }

// Statement 1; a prefecture's number is its position in AreaID order.
void ListPrefectures(Query& query) {
  query.SetSql(sql::SelectAreaNames());
  query.Open();
  for (int area_id = 1; !query.Eof(); ++area_id, query.Next())
    PrintLine(std::to_string(area_id) + "\t" + query.FieldAsString("AREANAME"));
  query.Close();
}

// Statement 2 reads names only, so the codes come from statement 4 for the one
// prefecture: the same rows of T02_CITY in the same CityID order.
void ListCities(Query& query, int area_id) {
  query.SetSql(sql::SelectCitiesOfAreas({area_id}));
  query.Open();
  for (; !query.Eof(); query.Next())
    PrintLine(query.FieldAsString("CityID") + "\t" + query.FieldAsString("CityName"));
  query.Close();
}

// Statement 3; kinds are indented under the nearest genre before them.
void ListCategories(Query& query) {
  query.SetSql(sql::SelectCategories());
  query.Open();
  bool in_genre = false;
  for (; !query.Eof(); query.Next()) {
    const std::string code = query.FieldAsString("CatCode");
    const bool is_genre = code.size() < 4;
    const std::string indent = (!is_genre && in_genre) ? "  " : "";
    in_genre = in_genre || is_genre;
    PrintLine(indent + code + "\t" + query.FieldAsString("CatName"));
  }
  query.Close();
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
    std::cerr << "korvel-cli: " << Cp932ToUtf8(e.what()) << "\n";
    SetExitCode(1);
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
