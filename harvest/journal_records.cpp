#include "harvest/journal_records.h"

#include <optional>
#include <sstream>

#include "common/file_bytes.h"
#include "common/text.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

constexpr char kMagic[] = "KRVJOB1";

// Texts go into records as hex, so no byte of a name can break a line.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2 + 1);
  out += 'x';  // an empty text stays one non-empty field
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::optional<std::string> Unhex(const std::string& field) {
  if (field.empty() || field[0] != 'x' || field.size() % 2 != 1) return std::nullopt;
  std::string out;
  for (size_t i = 1; i < field.size(); i += 2) {
    auto value = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      return -1;
    };
    const int hi = value(field[i]), lo = value(field[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

std::optional<long long> Number(const std::string& field) {
  if (field.empty() || field.size() > 18) return std::nullopt;
  long long n = 0;
  for (char c : field) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; in >> f;) fields.push_back(f);
  return fields;
}

// The options line, then one line per earlier result file to skip the businesses of.
// The formula guard's field follows only when it is on, so that journals and
// selection keys of runs without it stay as they were before it existed.
std::string OptionsRecord(const RunOptions& o) {
  std::string records = "O " + std::to_string(o.all_pages) + " " + std::to_string(o.page_cap) + " " +
                        std::to_string(o.no_duplicates) + " " + std::to_string(o.encoding == CsvEncoding::Utf8);
  if (o.csv_guard) records += " 1";
  for (const auto& file : o.skip_known) records += "\nK " + Hex(platform::PathToUtf8(std::filesystem::absolute(file)));
  return records;
}

// Where the gone rows go: beside the options, not among them, so that the
// selection key is the same with a gone file or without.
std::string GoneFileRecord(const RunOptions& o) {
  if (o.gone_file.empty()) return "";
  return "G " + Hex(platform::PathToUtf8(std::filesystem::absolute(o.gone_file))) + "\n";
}

// Each Apply... below applies the records of its kinds: whether the record was
// sound, or nothing when it is none of its kinds.
using Applied = std::optional<bool>;

// The run's own records: its selection, site, kinds of business, work list and header.
Applied ApplyRunRecord(JournalState& s, const std::vector<std::string>& f) {
  const std::string& kind = f[0];
  if (kind == "S" && f.size() == 2) {
    auto key = Unhex(f[1]);
    if (!key) return false;
    s.selection_key = *key;
  } else if (kind == "U" && f.size() == 2) {
    auto root = Unhex(f[1]);
    if (!root) return false;
    s.site_root = *root;
  } else if (kind == "C" && f.size() == 5) {
    auto level = Number(f[1]);
    auto parent = Unhex(f[2]), text = Unhex(f[3]), code = Unhex(f[4]);
    if (!level || !parent || !text || !code) return false;
    s.categories.push_back({static_cast<int>(*level), *parent, *text, *code});
  } else if (kind == "W" && f.size() == 2) {
    auto entry = Unhex(f[1]);
    if (!entry) return false;
    // Recorded as "code,label"; an entry without a comma keeps its place with no code.
    const std::size_t comma = entry->find(',');
    if (comma == std::string::npos) {
      s.work_list.push_back({"", *entry});
    } else {
      s.work_list.push_back({entry->substr(0, comma), entry->substr(comma + 1)});
    }
  } else if (kind == "H" && f.size() == 2) {
    auto size = Number(f[1]);
    if (!size) return false;
    s.header_size = s.result_size = *size;
  } else {
    return std::nullopt;
  }
  return true;
}

// The run's options, the earlier result files and the gone file.
Applied ApplyOptionsRecord(JournalState& s, const std::vector<std::string>& f) {
  const std::string& kind = f[0];
  if (kind == "O" && (f.size() == 5 || f.size() == 6)) {
    auto all = Number(f[1]), cap = Number(f[2]), dup = Number(f[3]), utf8 = Number(f[4]);
    auto guard = f.size() == 6 ? Number(f[5]) : std::optional<long long>(0);
    if (!all || !cap || !dup || !utf8 || !guard) return false;
    s.options.all_pages = *all != 0;
    s.options.page_cap = static_cast<int>(*cap);
    s.options.no_duplicates = *dup != 0;
    s.options.encoding = *utf8 ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
    s.options.csv_guard = *guard != 0;
  } else if (kind == "K" && f.size() == 2) {
    auto file = Unhex(f[1]);
    if (!file) return false;
    s.options.skip_known.push_back(platform::PathFromUtf8(*file));
  } else if (kind == "G" && f.size() == 2) {
    auto file = Unhex(f[1]);
    if (!file) return false;
    s.options.gone_file = platform::PathFromUtf8(*file);
  } else {
    return std::nullopt;
  }
  return true;
}

// How far the run came: pairs begun and done, rows written, what the listings named.
Applied ApplyProgressRecord(JournalState& s, const std::vector<std::string>& f) {
  const std::string& kind = f[0];
  if (kind == "L" && f.size() == 2) {
    auto address = Unhex(f[1]);
    if (!address) return false;
    s.known_listed.push_back(*address);
  } else if (kind == "E" && f.size() == 2) {
    auto pair = Number(f[1]);
    if (!pair) return false;
    s.pairs_read_to_end.insert(static_cast<int>(*pair));
  } else if (kind == "B" && f.size() == 2) {
    auto pair = Number(f[1]);
    if (!pair) return false;
    // A pair begun again by a resumed run keeps the rows it had.
    s.pair_in_progress = static_cast<int>(*pair);
  } else if (kind == "P" && f.size() == 2) {
    auto pair = Number(f[1]);
    if (!pair) return false;
    s.completed_pairs.insert(static_cast<int>(*pair));
    s.rows_of_open_pairs.erase(static_cast<int>(*pair));
    if (s.pair_in_progress == *pair) s.pair_in_progress = -1;
  } else if (kind == "R" && f.size() == 3) {
    auto size = Number(f[1]);
    auto address = Unhex(f[2]);
    if (!size || !address) return false;
    s.result_size = *size;
    if (s.pair_in_progress >= 0) s.rows_of_open_pairs[s.pair_in_progress].push_back(*address);
    s.all_rows.push_back(*address);
  } else {
    return std::nullopt;
  }
  return true;
}

// Applies one record to state; false when the record is damaged or of no known kind.
bool Apply(JournalState& s, const std::vector<std::string>& f) {
  if (f.empty()) return false;
  for (auto* apply : {ApplyRunRecord, ApplyOptionsRecord, ApplyProgressRecord}) {
    if (const Applied applied = apply(s, f)) return *applied;
  }
  return false;
}

// The bytes of the journal's complete records.
long long CompleteLength(const std::string& bytes, JournalState* state) {
  long long length = 0;
  size_t start = 0;
  bool first = true;
  JournalState s;
  for (size_t nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1) {
    const std::string line = bytes.substr(start, nl - start);
    if (first) {
      if (line != kMagic) return -1;
      first = false;
    } else if (!Apply(s, Fields(line))) {
      break;
    }
    length = static_cast<long long>(nl + 1);
  }
  if (first) return -1;
  if (state) *state = std::move(s);
  return length;
}

}  // namespace

std::string SelectionKey(const std::vector<WorkItem>& work_list, const std::vector<std::string>& category_codes,
                         const RunOptions& options) {
  std::string key = "areas ";
  auto add = [&key](const std::string& field) {
    key += field;
    key += ' ';
  };
  for (const WorkItem& item : work_list) add(Hex(Trim(item.municipality_code)));
  add("kinds");
  for (const auto& code : category_codes) add(Hex(Trim(code)));
  key += OptionsRecord(options);
  return key;
}

std::optional<JournalState> ParseJournal(const std::string& bytes) {
  JournalState state;
  if (CompleteLength(bytes, &state) < 0) return std::nullopt;
  return state;
}

std::optional<JournalState> ReadJournal(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return ParseJournal(ReadFileBytes(path));
}

std::optional<long long> CompleteJournalLength(const std::string& bytes) {
  const long long length = CompleteLength(bytes, nullptr);
  if (length < 0) return std::nullopt;
  return length;
}

std::string RunStartRecords(const std::string& selection_key, const std::string& site_root, const RunOptions& options,
                            const std::vector<CategoryNode>& categories) {
  std::string records = std::string(kMagic) + "\nS " + Hex(selection_key) + "\nU " + Hex(site_root) + "\n" +
                        OptionsRecord(options) + "\n" + GoneFileRecord(options);
  for (const auto& c : categories)
    records += "C " + std::to_string(c.level) + " " + Hex(c.parent_text) + " " + Hex(c.text) + " " + Hex(c.code) + "\n";
  return records;
}

std::string WorkListRecords(const std::vector<WorkItem>& work_list, long long header_size) {
  std::string records;
  for (const auto& item : work_list) records += "W " + Hex(item.municipality_code + "," + item.label) + "\n";
  records += "H " + std::to_string(header_size) + "\n";
  return records;
}

std::string PairStartedRecord(int pair) { return "B " + std::to_string(pair) + "\n"; }
std::string PairDoneRecord(int pair) { return "P " + std::to_string(pair) + "\n"; }

std::string RowWrittenRecord(long long result_size, const std::string& address) {
  return "R " + std::to_string(result_size) + " " + Hex(address) + "\n";
}

std::string KnownListedRecords(const std::vector<std::string>& addresses) {
  std::string records;
  for (const std::string& address : addresses) records += "L " + Hex(address) + "\n";
  return records;
}

std::string PairReadToEndRecord(int pair) { return "E " + std::to_string(pair) + "\n"; }

}  // namespace korvel

