// korvel-cli: the command-line front end over the engine.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_registry.h"
#include "cli/database_messages.h"
#include "cli/exit_code.h"
#include "cli/interruption.h"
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

ExitCode g_exit_code = ExitCode::Done;

namespace {

std::string CommandNames(CLI::App& level) {
  std::string names;
  for (const CLI::App* command : level.get_subcommands({}))
    names += (names.empty() ? "" : ", ") + command->get_name();
  return names;
}

// The first line of each command's description, in a column after its name.
std::string CommandTable(CLI::App& level) {
  std::size_t width = 0;
  for (const CLI::App* command : level.get_subcommands({})) width = std::max(width, command->get_name().size());
  std::string table;
  for (const CLI::App* command : level.get_subcommands({})) {
    const std::string description = command->get_description();
    table += "  " + command->get_name() + std::string(width + 2 - command->get_name().size(), ' ') +
             description.substr(0, description.find('\n')) + "\n";
  }
  return table;
}

// The words after the program's name, in order, name commands until the first
// option or a command's own arguments. A word there that names no command is
// an error naming it, and so are words that stop before a command is named:
// both list the commands that would do (CLI11 would only say that a command
// is required).
std::optional<std::string> CommandWordProblem(CLI::App& app, const std::vector<std::string>& words) {
  CLI::App* level = &app;
  std::string said = "korvel-cli";
  for (const std::string& word : words) {
    if (word.empty() || word[0] == '-') return std::nullopt;
    if (level->get_subcommands({}).empty()) return std::nullopt;
    const auto named = level->get_subcommands([&word](CLI::App* command) { return command->check_name(word); });
    if (named.empty())
      return "unknown command \"" + word + "\"; the commands here are " + CommandNames(*level) + " (see --help)";
    level = named.front();
    said += " " + word;
  }
  if (level->get_subcommands({}).empty() || level->get_require_subcommand_min() == 0) return std::nullopt;
  return "give a command:\n" + CommandTable(*level) + "(" + said + " COMMAND --help says more)";
}

// What a command left uncaught: said with the file and the reason, and the
// exit code of its kind; never an abort.
ExitCode ReportUncaught() {
  try {
    throw;
  } catch (const DbError& e) {
    std::cerr << "korvel-cli: " << DatabaseProblem(e, e.file()) << "\n";
    return ExitCode::Usage;
  } catch (const std::filesystem::filesystem_error& e) {
    std::cerr << "korvel-cli: " << platform::PathToUtf8(e.path1()) << ": " << e.code().message() << "\n";
    return ExitCode::FileProblem;
  } catch (const std::exception& e) {
    std::cerr << "korvel-cli: stopped by an unexpected error: " << e.what() << "\n";
    return ExitCode::Unexpected;
  } catch (...) {
    std::cerr << "korvel-cli: stopped by an unexpected error\n";
    return ExitCode::Unexpected;
  }
}

// The program and its version (help2man reads the first line), then the site root the build talks
// to (a build left at the local demo default says so) and who the build names as the copyright
// holder (help2man's COPYRIGHT section).
std::string VersionText() {
  const std::string root = DefaultSiteRoot();
  const std::string host = root.substr(root.find("://") == std::string::npos ? 0 : root.find("://") + 3);
  const bool local = host.starts_with("127.") || host.starts_with("localhost") || host.starts_with("[::1]");
  return "korvel-cli " KORVEL_VERSION "\nsite root: " + root +
         (local ? " (a local address: the demo site, not the directory site)" : "") + "\n" KORVEL_COPYRIGHT;
}

}  // namespace

void SetExitCode(ExitCode code) { g_exit_code = code; }

}  // namespace korvel::cli

int main(int argc, char** argv) {
  korvel::InitDownloads();  // before any thread
  korvel::cli::WatchForInterruption();
  CLI::App app{"Korvel command line: business lists from the directory site"};
  app.set_version_flag("--version", korvel::cli::VersionText());
  app.require_subcommand(1);
  app.footer(
      "Exit codes (each command's --help says which it uses):\n"
      "  0    done (harvest: completed with rows)\n"
      "  1    harvest, detail, listing: nothing found, no row written; refresh: the table was left as it was\n"
      "  2    usage error: an option, the environment or the reference database\n"
      "  3    harvest, detail, listing, counts: the site could not be reached\n"
      "  4    a file could not be written (the result file, its journal, --out, --failed) or read\n"
      "  5    harvest, detail, listing, counts: pages failed for good and nothing was gained\n"
      "  6    harvest, listing, counts: incomplete, pages failed for good; harvest: --resume fetches what is\n"
      "       missing\n"
      "  70   an unexpected error (out of memory, for one); the message says which\n"
      "  130  interrupted (Ctrl-C or SIGTERM); rows written so far stay whole\n");
  for (auto& add : korvel::cli::CommandRegistry()) add(app);
  korvel::platform::UseUtf8Console();
  // CLI11 takes the arguments last to first.
  std::vector<std::string> arguments = korvel::platform::Utf8Arguments(argc, argv);
  if (!arguments.empty()) app.name(arguments.front());  // as CLI11 names it from argv[0]
  std::reverse(arguments.begin(), arguments.end());
  if (!arguments.empty()) arguments.pop_back();
  using korvel::cli::ExitCode;
  if (auto error = korvel::cli::CommandWordProblem(app, {arguments.rbegin(), arguments.rend()})) {
    std::cerr << "korvel-cli: " << *error << "\n";
    return static_cast<int>(ExitCode::Usage);
  }
  ExitCode code = ExitCode::Done;
  try {
    app.parse(arguments);
    code = korvel::cli::g_exit_code;
  } catch (const CLI::ParseError& e) {
    code = app.exit(e) == 0 ? ExitCode::Done : ExitCode::Usage;  // --help and --version end well
  } catch (...) {
    code = korvel::cli::ReportUncaught();
  }
  return static_cast<int>(code);
}
