// Checks of option values whose messages a person can read: bounds in words,
// never CLI11's own limits of the type.
#pragma once

#include <optional>
#include <string>

#include <CLI/CLI.hpp>

namespace korvel::cli {

// A whole number of unit ("milliseconds", "pages") from min up to the largest int.
CLI::Validator WholeNumberFrom(int min, const std::string& unit);

// A file name that is not empty.
CLI::Validator FileName();

// Why a file cannot be written at utf8_path, if it cannot: said before the
// first request, not after the downloads. A file that was not there is not
// left behind.
std::optional<std::string> CannotWrite(const std::string& utf8_path);

}  // namespace korvel::cli
