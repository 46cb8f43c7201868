#include "cli/exit_code.h"

#include <iostream>

namespace korvel::cli {

ExitCode Fail(const std::string& command, ExitCode code, const std::string& reason) {
  std::cerr << "korvel-cli " << command << ": " << reason << "\n";
  return code;
}

}  // namespace korvel::cli
