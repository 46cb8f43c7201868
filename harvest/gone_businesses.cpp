#include "harvest/gone_businesses.h"

#include <algorithm>

#include "common/text.h"
#include "harvest/known_businesses.h"
#include "harvest/result_file_reader.h"
#include "site/site_pages.h"
#include "platform/path_text.h"

namespace korvel {

namespace {

constexpr size_t kKinds = 2;    // column 3: the kinds, the listed one first
constexpr size_t kAddress = 4;  // column 5
constexpr size_t kPageUrl = 12;  // column 13

// The kinds a kinds column names, the listed one first.
std::vector<std::string> KindNames(std::string_view kinds) {
  std::vector<std::string> names;
  for (;;) {
    const size_t at = kinds.find(Words().list_separator);
    const std::string name = Trim(kinds.substr(0, at));
    if (!name.empty()) names.push_back(name);
    if (at == std::string_view::npos) return names;
    kinds.remove_prefix(at + Words().list_separator.size());
  }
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

std::optional<std::vector<int>> GoneBusinesses::PairsOf(const ResultRow& row) const {
  // The longest label the address begins with, so that a municipality whose
  // name begins another's never takes that one's rows.
  const std::string& address = row[kAddress];
  size_t municipality = work_list_.size(), longest = 0;
  for (size_t w = 0; w < labels_.size(); ++w)
    if (!labels_[w].empty() && labels_[w].size() > longest && StartsWith(address, labels_[w])) {
      municipality = w;
      longest = labels_[w].size();
    }
  if (municipality == work_list_.size()) return std::nullopt;
  const std::vector<std::string> names = KindNames(row[kKinds]);
  if (names.empty()) return std::nullopt;
  std::vector<int> pairs;
  for (const std::string& name : names) {
    bool in_run = false;
    // Kinds of one name under several genres all take the row.
    for (size_t c = 0; c < kind_names_.size(); ++c)
      if (kind_names_[c] == name) {
        pairs.push_back(static_cast<int>(municipality * kinds_.size() + c));
        in_run = true;
      }
    if (!in_run) return std::nullopt;
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

GoneBusinesses::Judgement GoneBusinesses::Judge(const ResultRow& row) const {
  if (row[kPageUrl].empty()) return Judgement::NotJudged;
  if (listed_.count(SitePathOf(row[kPageUrl]))) return Judgement::Listed;
  const std::optional<std::vector<int>> pairs = PairsOf(row);
  if (!pairs) return Judgement::NotJudged;
  for (int pair : *pairs)
    if (!read_to_end_.count(pair)) return Judgement::NotJudged;
  return Judgement::Gone;
}

std::optional<platform::FileFailure> GoneBusinesses::Write(const std::vector<std::filesystem::path>& earlier_files,
                                                           const std::filesystem::path& out, CsvEncoding encoding,
                                                           GoneTally* tally) const {
  *tally = GoneTally{};
  // A UTF-8 earlier file may hold what cp932 cannot; a UTF-8 gone file keeps
  // it, a cp932 one says "?" like the result file.
  ResultFile file;
  if (auto error = file.Open(out, encoding)) return error;
  std::unordered_set<std::string> seen;  // each business judged once, by its first row
  for (const auto& path : earlier_files) {
    const platform::FileFailure unreadable{platform::FileFailureKind::Read, path, {}};
    ResultFileReader reader;
    if (reader.Open(path)) return unreadable;
    for (ResultRow read; reader.Next(read);) {
      const ResultRow row = RowAsUtf8(std::move(read), reader.encoding());
      if (!seen.insert(SitePathOf(row[kPageUrl])).second) continue;
      const Judgement judgement = Judge(row);
      if (judgement == Judgement::NotJudged) ++tally->not_judged;
      if (judgement != Judgement::Gone) continue;
      if (auto error = file.AppendRow(row)) return error;
      ++tally->gone;
    }
    if (reader.error()) return unreadable;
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
