/*
 * Holds the file in memory as raw lines without their ends; reads search them, writes edit them,
 * and nothing reaches the disk until Save. A lookup takes two steps: FindSection gives the
 * section's range of lines, then FindKey searches inside it. A write touches one entry, so
 * comments and unknown lines survive. Bytes are not converted between encodings here.
 */
#include "common/ini_file.h"

#include "platform/replace_file.h"

#include <charconv>
#include <fstream>
#include <system_error>
#include <utility>

namespace korvel {
namespace {

std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Folds A to Z alone, whatever the locale; other bytes must be equal.
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The name of a "[name]" line, or false for any other line.
bool SectionName(const std::string& line, std::string& name) {
  const std::string trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return false;
  const auto close = trimmed.find(']');
  if (close == std::string::npos) return false;
  name = Trim(trimmed.substr(1, close - 1));
  return true;
}

std::string Unquote(const std::string& value) {
  // The length check keeps a lone quote mark as it is: it is its own first and last character and
  // would otherwise become empty.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

IniFile::IniFile(std::filesystem::path path) : path_(std::move(path)) {
  std::ifstream in(path_, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    // Binary mode keeps the CR of a CR LF end, and getline removes just the LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
  }
}

bool IniFile::FindSection(const std::string& section, Span& span) const {
  std::string name;
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    if (!SectionName(lines_[i], name) || !SameName(name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines_.size() && !SectionName(lines_[end], name)) ++end;
    span = {i, end};
    return true;
  }
  return false;
}

bool IniFile::FindKey(const Span& span, const std::string& key, std::size_t& line, std::string& value) const {
  for (std::size_t i = span.begin + 1; i < span.end; ++i) {
    // The first '=' splits the line, so "a=b=c" gives the key a and the value b=c, while ";a=1"
    // has the name ";a" and does not match a.
    const auto equals = lines_[i].find('=');
    if (equals == std::string::npos || !SameName(Trim(lines_[i].substr(0, equals)), key)) continue;
    line = i;
    value = Unquote(Trim(lines_[i].substr(equals + 1)));
    return true;
  }
  return false;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key,
                                const std::string& fallback) const {
  Span span{};
  std::size_t line = 0;
  std::string value;
  if (FindSection(section, span) && FindKey(span, key, line, value)) return value;
  return fallback;
}

int IniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const {
  const std::string text = ReadString(section, key, "");
  const char* first = text.data();
  // from_chars takes a minus sign but not a plus, so the plus is stepped over.
  if (!text.empty() && text.front() == '+') ++first;
  int value = 0;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  // The number must fill the text: "12x" stops early and "99999999999" is out of range, so both
  // give fallback.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return fallback;
  return value;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string entry = key + "=" + value;
  Span span{};
  if (!FindSection(section, span)) {
    if (!lines_.empty() && !Trim(lines_.back()).empty()) lines_.emplace_back();
    lines_.push_back("[" + section + "]");
    lines_.push_back(entry);
    return;
  }
  std::size_t line = 0;
  std::string old_value;
  if (FindKey(span, key, line, old_value)) {
    lines_[line] = entry;
    return;
  }
  // A new key goes after the section's last non-blank line.
  std::size_t insert_at = span.end;
  while (insert_at > span.begin + 1 && Trim(lines_[insert_at - 1]).empty()) --insert_at;
  // With the header at 0, keys at 1 and 2, a blank at 3 and the next header at 4, span.end is 4
  // and the entry goes in at 3, before the blank.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

bool IniFile::Save() const {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  // ReplaceFileContents gives a true value on failure, hence the negation.
  return !platform::ReplaceFileContents(path_, text);
}

}  // namespace korvel
