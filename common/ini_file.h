// A small INI file: "[Section]" lines, then "Key=Value" lines, in cp932, read
// and written the way the Windows profile-file routines do (names match without
// regard to case, the first of two equal keys wins, other lines are kept).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace korvel {

class IniFile {
 public:
  // Reads the file when it exists; a missing file reads as empty.
  explicit IniFile(std::filesystem::path path);

  std::string ReadString(const std::string& section, const std::string& key, const std::string& fallback) const;
  // A value that is not a decimal number reads as fallback.
  int ReadInteger(const std::string& section, const std::string& key, int fallback) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);

  // Writes the file (CR LF lines) through a temporary file, so a crash never
  // leaves half a file. False when it cannot be written.
  bool Save() const;

 private:
  struct Span {
    std::size_t begin;  // index of the section line
    std::size_t end;    // one past its last line
  };
  bool FindSection(const std::string& section, Span& span) const;
  bool FindKey(const Span& span, const std::string& key, std::size_t& line, std::string& value) const;

  std::filesystem::path path_;
  std::vector<std::string> lines_;
};

}  // namespace korvel
