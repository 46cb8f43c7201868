// korvel-cli: the command-line front end over the engine.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/database_messages.h"
#include "command_registry.h"
#include "common/build_settings.h"
#include "common/download.h"
#include "platform/command_line.h"
#include "platform/path_text.h"
#include "refdb/refdb.h"

namespace korvel::cli {

std::vector<CommandAdder>& CommandRegistry() {
  static std::vector<CommandAdder> registry;
  return registry;
}

int g_exit_code = 0;

namespace {

std::string CommandNames(CLI::App& level) {
  std::string names;
  for (const CLI::App* command : level.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + command->get_name();
  return names;
}

// The words after the program's name, in order, name commands until the first
// option or a command's own arguments; a word there that names no command is an
// error naming it (CLI11 itself would only say that a command is required).
std::optional<std::string> UnknownCommand(CLI::App& app, const std::vector<std::string>& words) {
  CLI::App* level = &app;
  for (const std::string& word : words) {
    if (word.empty() || word[0] == '-') return std::nullopt;
    if (level->get_subcommands({}).empty()) return std::nullopt;
    const auto named = level->get_subcommands([&word](CLI::App* command) { return command->check_name(word); });
    if (named.empty())
      return "unknown command \"" + word + "\"; the commands here are " + CommandNames(*level) + " (see --help)";
    level = named.front();
  }
  return std::nullopt;
}

// What a command left uncaught: said with the file and the reason, and the
// exit code of its kind; never an abort.
int ReportUncaught() {
  try {
    throw;
  } catch (const DbError& e) {
    std::cerr << "korvel-cli: " << DatabaseProblem(e, e.file()) << "\n";
    return 2;
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "korvel-cli: " << platform::PathToUtf8(e.path1()) << ": " << e.code().message() << "\n";
    return 4;
  } catch (const std::exception& e) {
    std::cerr << "korvel-cli: stopped by an unexpected error: " << e.what() << "\n";
    return 70;
  } catch (...) {
    std::cerr << "korvel-cli: stopped by an unexpected error\n";
    return 70;
  }
}

// The program and its version (help2man reads the first line), then the site root the build talks
// to: a build left at the local demo default says so.
std::string VersionText() {
  const std::string root = DefaultSiteRoot();
  const std::string host = root.substr(root.find("://") == std::string::npos ? 0 : root.find("://") + 3);
  const bool local = host.starts_with("127.") || host.starts_with("localhost") || host.starts_with("[::1]");
  return "korvel-cli " KORVEL_VERSION "\nsite root: " + root +
         (local ? " (a local address: the demo site, not the directory site)" : "");
}

}  // namespace

void SetExitCode(int code) { g_exit_code = code; }

}  // namespace korvel::cli

int main(int argc, char** argv) {
  korvel::InitDownloads();  // before any thread
  CLI::App app{"Korvel command line: business lists from the directory site"};
  app.set_version_flag("--version", korvel::cli::VersionText());
  app.require_subcommand(1);
  app.footer(
      "Exit codes (each command's --help says which it uses):\n"
      "  0    done (harvest: completed with rows)\n"
      "  1    harvest, detail, listing: nothing found, no row written; refresh: the table was left as it was\n"
      "  2    usage error: an option, the environment or the reference database\n"
      "  3    harvest: the site could not be reached; counts: a category page could not be read\n"
      "  4    a file could not be written (the result file, its journal, --out, --failed) or read\n"
      "  5    harvest: pages failed for good and no row was written\n"
      "  6    harvest: incomplete, rows written but pages failed for good; --resume fetches what is missing\n"
      "  70   an unexpected error (out of memory, for one); the message says which\n"
      "  130  interrupted (Ctrl-C or SIGTERM); rows written so far stay whole\n");
  for (auto& add : korvel::cli::CommandRegistry()) add(app);
  korvel::platform::UseUtf8Console();
  // CLI11 takes the arguments last to first.
  std::vector<std::string> arguments = korvel::platform::Utf8Arguments(argc, argv);
  if (!arguments.empty()) app.name(arguments.front());  // as CLI11 names it from argv[0]
  std::reverse(arguments.begin(), arguments.end());
  if (!arguments.empty()) arguments.pop_back();
  if (auto error = korvel::cli::UnknownCommand(app, {arguments.rbegin(), arguments.rend()})) {
    std::cerr << "korvel-cli: " << *error << "\n";
    return 2;
  }
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // usage errors exit with 2
  } catch (...) {
    return korvel::cli::ReportUncaught();
  }
  return korvel::cli::g_exit_code;
}
