#include "harvest/gone_businesses.h"

#include "common/encoding.h"
#include "common/text.h"
#include "harvest/known_businesses.h"
#include "harvest/result_file_reader.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

constexpr size_t kKinds = 2;    // column 3: the kinds, the listed one first
constexpr size_t kAddress = 4;  // column 5
constexpr size_t kPageUrl = 12;  // column 13

const std::string& ListSeparator() {
  static const std::string s = Utf8ToCp932("、");
  return s;
}

std::string FirstKindName(const std::string& kinds) {
  const size_t at = Pos(ListSeparator(), kinds);
  return Trim(at == 0 ? kinds : Copy(kinds, 1, static_cast<long long>(at) - 1));
}

}  // namespace

GoneBusinesses::GoneBusinesses(std::vector<WorkItem> work_list, std::vector<CategoryNode> kinds)
    : work_list_(std::move(work_list)), kinds_(std::move(kinds)) {
  // An address has its digits, spaces and brackets made half-width; a label
  // compared with it gets the same.
  for (const WorkItem& item : work_list_) labels_.push_back(ToHalfWidth(Trim(item.label)));
  for (const CategoryNode& kind : kinds_) kind_names_.push_back(Trim(kind.text));
}

void GoneBusinesses::Listed(const std::string& address) { listed_.insert(SitePathOf(address)); }

int GoneBusinesses::PairsNotJudged() const {
  int pairs = 0;
  for (size_t w = 0; w < work_list_.size(); ++w)
    for (size_t c = 0; c < kinds_.size(); ++c)
      if (!work_list_[w].municipality_code.empty() && kinds_[c].level >= 0 &&
          !read_to_end_.count(static_cast<int>(w * kinds_.size() + c)))
        ++pairs;
  return pairs;
}

std::vector<int> GoneBusinesses::PairsOf(const ResultRow& row) const {
  // The longest label the address begins with, so that a municipality whose
  // name begins another's never takes that one's rows.
  const std::string& address = row[kAddress];
  size_t municipality = work_list_.size(), longest = 0;
  for (size_t w = 0; w < labels_.size(); ++w)
    if (!labels_[w].empty() && labels_[w].size() > longest && StartsWith(address, labels_[w])) {
      municipality = w;
      longest = labels_[w].size();
    }
  std::vector<int> pairs;
  if (municipality == work_list_.size()) return pairs;
  const std::string kind = FirstKindName(row[kKinds]);
  if (kind.empty()) return pairs;
  // Kinds of one name under several genres all take the row.
  for (size_t c = 0; c < kind_names_.size(); ++c)
    if (kind_names_[c] == kind) pairs.push_back(static_cast<int>(municipality * kinds_.size() + c));
  return pairs;
}

bool GoneBusinesses::IsGone(const ResultRow& row) const {
  if (row[kPageUrl].empty() || listed_.count(SitePathOf(row[kPageUrl]))) return false;
  const std::vector<int> pairs = PairsOf(row);
  if (pairs.empty()) return false;
  for (int pair : pairs)
    if (!read_to_end_.count(pair)) return false;
  return true;
}

std::optional<std::string> GoneBusinesses::Write(const std::vector<std::filesystem::path>& earlier_files,
                                                 const std::filesystem::path& out, CsvEncoding encoding,
                                                 int* rows) const {
  *rows = 0;
  // A UTF-8 earlier file may hold what cp932 cannot; a UTF-8 gone file keeps
  // it, a cp932 one says "?" like the result file.
  std::optional<LosslessConversionScope> lossless;
  if (encoding == CsvEncoding::Utf8) lossless.emplace();
  ResultFile file;
  if (auto error = file.Open(out, encoding)) return error;
  std::unordered_set<std::string> written;
  for (const auto& path : earlier_files) {
    ResultFileReader reader;
    if (auto error = reader.Open(path)) return error;
    const bool utf8 = reader.encoding() == CsvEncoding::Utf8;
    for (ResultRow row; reader.Next(row);) {
      if (utf8)
        for (std::string& value : row) value = Utf8ToCp932(value);
      if (!IsGone(row) || !written.insert(SitePathOf(row[kPageUrl])).second) continue;
      if (auto error = file.AppendRow(row)) return error;
      ++*rows;
    }
    if (reader.error()) return reader.error();
  }
  return file.Close();
}

std::filesystem::path GoneFilePathFor(const std::filesystem::path& result_file) {
  std::filesystem::path path = result_file;
  path.replace_extension();
  path += platform::PathFromUtf8("_掲載終了");
  path += result_file.extension();
  return path;
}

}  // namespace korvel
