/*
 * Tests option values and tells the user in words what is wrong. The two validators follow CLI11's
 * rule that an empty string means accepted, while CannotWrite finds out by really opening the
 * path.
 */
#include "cli/option_checks.h"

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "platform/path_text.h"
#include "platform/stdio_file.h"

namespace korvel::cli {

CLI::Validator WholeNumberFrom(int min, const std::string& unit) {
  const std::string bound = "a whole number of " + unit + ", " + std::to_string(min) + " or more";
  return CLI::Validator(
      [min, bound](std::string& text) -> std::string {
        // i steps over one minus, so with min 0 the text -5 is called too small; a lone "-" has no
        // digits and is refused.
        std::size_t i = text.empty() || text[0] != '-' ? 0 : 1;
        if (i == text.size() || text.find_first_not_of("0123456789", i) != std::string::npos)
          return "\"" + text + "\" is not " + bound;
        // Too many digits for a number at all: no need to read them.
        if (text.size() - i > 10) return text + " is too large: at most " + std::to_string(INT_MAX);
        // At most ten digits remain, so stoll cannot overflow; 2147483648 is still read and then
        // fails the INT_MAX test.
        const long long value = std::stoll(text);
        if (value < min) return text + " is too small: give " + bound;
        if (value > INT_MAX) return text + " is too large: at most " + std::to_string(INT_MAX);
        return {};
      },
      "");
}

CLI::Validator FileName() {
  return CLI::Validator([](std::string& text) -> std::string { return text.empty() ? "give a file name" : ""; },
                        "");
}

std::optional<std::string> CannotWrite(const std::string& utf8_path) {
  const std::filesystem::path path = platform::PathFromUtf8(utf8_path);
  std::error_code ec;
  const bool existed = std::filesystem::exists(path, ec);
  // Append mode creates a missing file but keeps an existing one's content.
  std::FILE* probe = platform::OpenStdioFile(path, "ab");
  if (probe == nullptr) return "cannot write " + utf8_path + ": " + std::generic_category().message(errno);
  std::fclose(probe);
  if (!existed) std::filesystem::remove(path, ec);
  return std::nullopt;
}

}  // namespace korvel::cli
