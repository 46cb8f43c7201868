/*
 * Keeps the window's settings in an ini file: selections and paths under Config, the run's options
 * under Options, and the connection through its own pair of functions. Load and Save mirror each
 * other by way of paired helpers (ReadCodes and JoinCodes, ReadPath and WritePath, ReadRunOptions
 * and WriteRunOptions), so a key or a format changed on one side must change on the other. Text in
 * memory is UTF-8 for paths, while the file holds cp932. Numeric options outside their range leave
 * the default in force.
 */
#include "app/window_settings.h"

#include <system_error>

#include "common/ini_file.h"
#include "common/encoding.h"
#include "platform/path_text.h"

namespace korvel::app {
namespace {

const std::string kConfig = "Config";
const std::string kOptions = "Options";

// Codes are plain ASCII (digits and letters), so a comma never occurs in one.
std::vector<std::string> SplitCodes(const std::string& text) {
  std::vector<std::string> codes;
  std::size_t start = 0;
  // "01,,13" gives "01" and "13", since an empty piece is passed over. After a trailing comma
  // start equals text.size(), which find() accepts; that round adds nothing and ends the loop.
  while (start <= text.size()) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string::npos ? text.size() : comma;
    if (end > start) codes.push_back(text.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return codes;
}

std::string JoinCodes(const std::vector<std::string>& codes) {
  std::string text;
  // The comma goes before each code but the first, so "01" and "13" become "01,13", and an empty
  // list becomes an empty string.
  for (const std::string& code : codes) text += (text.empty() ? "" : ",") + code;
  return text;
}

std::optional<std::vector<std::string>> ReadCodes(const IniFile& ini, const std::string& key) {
  // A sentinel tells an absent key from an empty selection.
  const std::string absent = "\x01";
  const std::string text = ini.ReadString(kConfig, key, absent);
  if (text == absent) return std::nullopt;
  return SplitCodes(text);
}

// Paths are kept in cp932 like every value of the file. A path cp932 cannot
// hold (a folder named with 𠮷) also gets its UTF-8 form under KEY + "Utf8",
// which is read when it still agrees with the cp932 value: a program that
// knows only the cp932 key may have changed the path since.
std::string Utf8Key(const std::string& key) { return key + "Utf8"; }

std::string ReadPath(const IniFile& ini, const std::string& section, const std::string& key) {
  const std::string cp932 = ini.ReadString(section, key, "");
  const std::string utf8 = ini.ReadString(section, Utf8Key(key), "");
  // Converting the UTF-8 form again repeats what WritePath did, so both values agree even where
  // cp932 lost a character. If they differ, the cp932 value wins.
  if (!utf8.empty() && Utf8ToCp932(utf8) == cp932) return utf8;
  return Cp932ToUtf8(cp932);
}

void WritePath(IniFile& ini, const std::string& section, const std::string& key, const std::string& utf8) {
  ini.WriteString(section, key, Utf8ToCp932(utf8));
  // Only a path cp932 cannot hold needs the UTF-8 form; one left from an
  // earlier path is emptied, which reads as absent.
  const bool needed = !FitsCp932(utf8);
  // The earlier value is looked at first so that a file which never needed the UTF-8 key doesn't
  // gain an empty one.
  if (needed || !ini.ReadString(section, Utf8Key(key), "").empty())
    ini.WriteString(section, Utf8Key(key), needed ? utf8 : std::string());
}

RunOptions ReadRunOptions(const IniFile& ini) {
  RunOptions options;
  // This and the other switches are on for exactly 1; an absent key or another number means off.
  options.all_pages = ini.ReadInteger(kOptions, "AllPages", 0) == 1;
  options.no_duplicates = ini.ReadInteger(kOptions, "NoDuplicates", 0) == 1;
  const std::string encoding = ini.ReadString(kOptions, "Encoding", "cp932");
  // Four spellings are accepted, though WriteRunOptions writes just "utf8"; anything else falls
  // back to cp932.
  options.encoding = (encoding == "utf8" || encoding == "UTF8" || encoding == "utf-8" || encoding == "UTF-8")
                         ? CsvEncoding::Utf8
                         : CsvEncoding::Cp932;
  const int page_cap = ini.ReadInteger(kOptions, "PageCap", options.page_cap);
  // Zero or a negative cap is ignored and the default of RunOptions stays.
  if (page_cap > 0) options.page_cap = page_cap;
  options.save_workbook = ini.ReadInteger(kOptions, "SaveWorkbook", 0) == 1;
  options.csv_guard = ini.ReadInteger(kOptions, "CsvGuard", 0) == 1;
  options.save_map = ini.ReadInteger(kOptions, "SaveMap", 0) == 1;
  options.gone_beside_result = ini.ReadInteger(kOptions, "SaveGone", 0) == 1;
  const int known_files = ini.ReadInteger(kOptions, "KnownFiles", 0);
  // The keys count from 1: KnownFiles = 2 reads KnownFile1 and KnownFile2. Empty entries are
  // dropped, so the list can be shorter than the count.
  for (int i = 1; i <= known_files; ++i) {
    const std::string file = ReadPath(ini, kOptions, "KnownFile" + std::to_string(i));
    if (!file.empty()) options.skip_known.push_back(platform::PathFromUtf8(file));
  }
  options.pace = ini.ReadInteger(kOptions, "PaceFromStart", 0) == 1 ? Pace::FromStart : Pace::AfterAnswer;
  const int wait = ini.ReadInteger(kOptions, "WaitForSiteMinutes", options.wait_for_site_minutes);
  // Zero is a valid wait here, unlike for the page cap. A value below it or above
  // kMaxWaitForSiteMinutes leaves the default.
  if (wait >= 0 && wait <= kMaxWaitForSiteMinutes) options.wait_for_site_minutes = wait;
  return options;
}

void WriteRunOptions(IniFile& ini, const RunOptions& options) {
  ini.WriteInteger(kOptions, "AllPages", options.all_pages ? 1 : 0);
  ini.WriteInteger(kOptions, "NoDuplicates", options.no_duplicates ? 1 : 0);
  ini.WriteString(kOptions, "Encoding", options.encoding == CsvEncoding::Utf8 ? "utf8" : "cp932");
  ini.WriteInteger(kOptions, "PageCap", options.page_cap);
  ini.WriteInteger(kOptions, "SaveWorkbook", options.save_workbook ? 1 : 0);
  // The count bounds what is read back. When a list of three shrinks to one, any KnownFile2 or
  // KnownFile3 still in the file is ignored.
  ini.WriteInteger(kOptions, "KnownFiles", static_cast<int>(options.skip_known.size()));
  for (std::size_t i = 0; i < options.skip_known.size(); ++i) {
    WritePath(ini, kOptions, "KnownFile" + std::to_string(i + 1), platform::PathToUtf8(options.skip_known[i]));
  }
  ini.WriteInteger(kOptions, "CsvGuard", options.csv_guard ? 1 : 0);
  ini.WriteInteger(kOptions, "PaceFromStart", options.pace == Pace::FromStart ? 1 : 0);
  ini.WriteInteger(kOptions, "WaitForSiteMinutes", options.wait_for_site_minutes);
  ini.WriteInteger(kOptions, "SaveMap", options.save_map ? 1 : 0);
  ini.WriteInteger(kOptions, "SaveGone", options.gone_beside_result ? 1 : 0);
}

}  // namespace

std::optional<WindowSettings> WindowSettings::Load(const std::filesystem::path& path) {
  std::error_code error;
  // The error_code form doesn't throw: a missing file, a folder or a path that can't be examined
  // all give nullopt, and the caller has no settings to apply.
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  const IniFile ini(path);
  WindowSettings settings;
  settings.prefecture = ini.ReadInteger(kConfig, "Area", 0);
  settings.area_marks = ini.ReadString(kConfig, "SelArea", "");
  settings.kind_marks = ini.ReadString(kConfig, "Category", "");
  // The code lists stay nullopt when their key is absent, so a caller can tell that from a
  // selection left empty.
  settings.area_codes = ReadCodes(ini, "SelAreaCodes");
  settings.kind_codes = ReadCodes(ini, "CategoryCodes");
  settings.city_codes = ReadCodes(ini, "SelCityCodes");
  settings.options = ReadRunOptions(ini);
  settings.connection = ReadSavedConnection(ini);
  settings.last_folder = ReadPath(ini, kConfig, "LastFolder");
  settings.interrupted_run = ReadPath(ini, kConfig, "InterruptedRun");
  return settings;
}

bool WindowSettings::Save(const std::filesystem::path& path) const {
  IniFile ini(path);
  ini.WriteInteger(kConfig, "Area", prefecture);
  ini.WriteString(kConfig, "SelArea", area_marks);
  ini.WriteString(kConfig, "Category", kind_marks);
  // A list that is nullopt is written as an empty value, just like an empty selection.
  ini.WriteString(kConfig, "SelAreaCodes", JoinCodes(area_codes.value_or(std::vector<std::string>{})));
  ini.WriteString(kConfig, "SelCityCodes", JoinCodes(city_codes.value_or(std::vector<std::string>{})));
  ini.WriteString(kConfig, "CategoryCodes", JoinCodes(kind_codes.value_or(std::vector<std::string>{})));
  WritePath(ini, kConfig, "LastFolder", last_folder);
  WritePath(ini, kConfig, "InterruptedRun", interrupted_run);
  WriteRunOptions(ini, options);
  WriteSavedConnection(ini, connection);
  // The writes above report nothing themselves; the caller learns of success or failure from this
  // result alone.
  return ini.Save();
}

}  // namespace korvel::app
