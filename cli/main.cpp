// korvel-cli: the command-line front end over the engine.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <iostream>

#include "command_registry.h"
#include "common/build_settings.h"
#include "common/download.h"
#include "platform/command_line.h"

namespace korvel::cli {

std::vector<CommandAdder>& CommandRegistry() {
  static std::vector<CommandAdder> registry;
  return registry;
}

int g_exit_code = 0;

void SetExitCode(int code) { g_exit_code = code; }

}  // namespace korvel::cli

int main(int argc, char** argv) {
  korvel::InitDownloads();  // before any thread
  CLI::App app{"Korvel command line: business lists from the directory site"};
  app.set_version_flag("--version", "korvel-cli " KORVEL_VERSION);
  app.require_subcommand(1);
  for (auto& add : korvel::cli::CommandRegistry()) add(app);
  korvel::platform::UseUtf8Console();
  // CLI11 takes the arguments last to first.
  std::vector<std::string> arguments = korvel::platform::Utf8Arguments(argc, argv);
  if (!arguments.empty()) app.name(arguments.front());  // as CLI11 names it from argv[0]
  std::reverse(arguments.begin(), arguments.end());
  if (!arguments.empty()) arguments.pop_back();
  try {
    app.parse(arguments);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? 0 : 2;  // usage errors exit with 2
  }
  return korvel::cli::g_exit_code;
}
