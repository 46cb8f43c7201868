// Checks of option values whose messages a person can read: bounds in words,
// never CLI11's own limits of the type.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

namespace korvel::cli {

// A whole number of unit ("milliseconds", "pages") from min up to the largest int.
CLI::Validator WholeNumberFrom(int min, const std::string& unit);

// A file name that is not empty.
CLI::Validator FileName();

}  // namespace korvel::cli
