// Each subcommand of korvel-cli registers itself from its own file.
#pragma once

#include <functional>
#include <vector>

#include "cli/exit_code.h"

namespace CLI {
class App;
}

namespace korvel::cli {

// Adds a subcommand to app; returns nothing. The subcommand's callback sets the
// exit code through SetExitCode.
using CommandAdder = std::function<void(CLI::App& app)>;

std::vector<CommandAdder>& CommandRegistry();

struct RegisterCommand {
  explicit RegisterCommand(CommandAdder adder) { CommandRegistry().push_back(std::move(adder)); }
};

void SetExitCode(ExitCode code);

}  // namespace korvel::cli
