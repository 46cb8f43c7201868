// The one resume answer of the window, the command line and the worker: each
// answer from a small interrupted run changed one way.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "harvest/resume_probe.h"
#include "harvest/run_journal.h"
#include "harvest/harvest_test_support.h"
#include "platform/file_lock.h"

namespace korvel {
namespace {

using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;
using korvel::testing::WriteBytes;

// Each case starts from the same small session, written straight through ResultFile and RunJournal
// without running a worker or a site. The case then alters the request, the journal or the result
// file, and ProbeResume has to give the expected answer, with the refusal and option where there
// is one. The last test holds the file's lock instead and asks with and without the lock check.
// This address is only recorded and compared.
constexpr const char* kSite = "http://127.0.0.1:8931/";

// A run of one pair with --all-pages, interrupted after two rows.
void WriteInterruptedRun(const std::filesystem::path& csv_path, const std::filesystem::path& journal_path) {
  RunOptions options;
  options.all_pages = true;
  ResultFile csv;
  ASSERT_FALSE(csv.Open(csv_path, CsvEncoding::Cp932));
  RunJournal journal;
  ASSERT_FALSE(journal.Create(journal_path, "key", kSite, options, {{1, "g", "k", "ramen"}}));
  // The journal takes its work list and the started pair before any row, with the file's size at
  // that moment as the starting point.
  ASSERT_FALSE(journal.WorkList({{"13101", "x"}}, csv.Size()));
  ASSERT_FALSE(journal.PairStarted(0));
  for (const char* link : {"spot/1/", "spot/2/"}) {
    ResultRow row;
    row[12] = std::string(kSite) + link;
    ASSERT_FALSE(csv.AppendRow(row));
    // The row goes into the file first and the journal then records the size that includes it. A
    // crash between the two calls leaves one row more in the file than in the journal, never the
    // reverse.
    ASSERT_FALSE(journal.RowWritten(csv.Size(), row[12]));
  }
  // Pair 0 was started and is never marked finished, which leaves the session open to be resumed.
  ASSERT_FALSE(csv.Close());
}

// One way to disturb the session and the answer it must lead to. An empty refusal or option is an
// expectation too: the test fails if the answer carries one.
struct ProbeCase {
  const char* name;
  // Called once the session is on disk and the request holds its paths, so it can edit the
  // request's fields or the files they name.
  std::function<void(ResumeRequest&)> change;
  ResumeAnswerKind answer;
  std::optional<ResumeRefusalKind> refusal = std::nullopt;
  std::optional<RunOption> option = std::nullopt;
};

const ProbeCase kCases[] = {
    {"Intact", [](ResumeRequest&) {}, ResumeAnswerKind::Resumable},
    {"NoJournal", [](ResumeRequest& r) { std::filesystem::remove(r.journal); }, ResumeAnswerKind::None},
    {"NotAJournal", [](ResumeRequest& r) { WriteBytes(r.journal, "not a journal\n"); }, ResumeAnswerKind::Refused,
     ResumeRefusalKind::UnreadableJournal},
    {"CutBeforeItsWorkList",
     [](ResumeRequest& r) {
       // Create without a WorkList call leaves a journal that can be read but lists no work.
       RunJournal cut;
       ASSERT_FALSE(cut.Create(r.journal, "key", kSite, {}, {}));
     },
     ResumeAnswerKind::Refused, ResumeRefusalKind::NoStartedRun},
    {"TheSameSelection", [](ResumeRequest& r) { r.selection_key = "key"; }, ResumeAnswerKind::Resumable},
    {"AnotherSelection", [](ResumeRequest& r) { r.selection_key = "other"; }, ResumeAnswerKind::Refused,
     ResumeRefusalKind::OtherSelection},
    {"AnotherSite", [](ResumeRequest& r) { r.site_root = "http://127.0.0.2:8931/"; }, ResumeAnswerKind::Refused,
     ResumeRefusalKind::OtherSite},
    // Only the run options given count, and the session's never do.
    {"PageCapNotGiven", [](ResumeRequest& r) { r.options.page_cap = 1; }, ResumeAnswerKind::Resumable},
    {"PageCapGivenAsRecorded",
     [](ResumeRequest& r) {
       // The page cap is given but left at its default, which is also what the session recorded,
       // so both given options match.
       r.options.all_pages = true;
       r.options_given = {RunOption::AllPages, RunOption::PageCap};
     },
     ResumeAnswerKind::Resumable},
    {"PageCapGivenOther",
     [](ResumeRequest& r) {
       // all_pages agrees with the session, so the refusal can only come from the page cap and
       // must name it.
       r.options.all_pages = true;
       r.options.page_cap = 1;
       r.options_given = {RunOption::AllPages, RunOption::PageCap};
     },
     ResumeAnswerKind::Refused, ResumeRefusalKind::OptionDiffers, RunOption::PageCap},
    {"EncodingGivenOther",
     [](ResumeRequest& r) {
       // all_pages is not among the options given, so it plays no part here and the encoding alone
       // decides.
       r.options.encoding = CsvEncoding::Utf8;
       r.options_given = {RunOption::Encoding};
     },
     ResumeAnswerKind::Refused, ResumeRefusalKind::OptionDiffers, RunOption::Encoding},
    {"SessionOptionsDiffer",
     [](ResumeRequest& r) {
       r.options.all_pages = true;
       r.options.pace = Pace::FromStart;
       r.options.save_workbook = true;
       r.options.wait_for_site_minutes = 0;
       r.options_given = {RunOption::AllPages};
     },
     ResumeAnswerKind::Resumable},
    {"ResultFileMissing", [](ResumeRequest& r) { std::filesystem::remove(r.result_file); }, ResumeAnswerKind::Refused,
     ResumeRefusalKind::FileMissing},
    {"AnotherFilesHeader", [](ResumeRequest& r) { WriteBytes(r.result_file, "\xEF\xBB\xBF" "a,b\r\n"); },
     ResumeAnswerKind::Refused, ResumeRefusalKind::OtherFile},
    {"Shortened",
     [](ResumeRequest& r) {
       // Losing even three bytes takes the file below the size recorded after the second row.
       const std::string bytes = ReadBytes(r.result_file);
       WriteBytes(r.result_file, bytes.substr(0, bytes.size() - 3));
     },
     ResumeAnswerKind::Refused, ResumeRefusalKind::FileShorter},
    {"OneRowPastTheJournal",  // the row a crash can leave unrecorded
     [](ResumeRequest& r) { WriteBytes(r.result_file, ReadBytes(r.result_file) + ResultFile::FormatRow(ResultRow{})); },
     ResumeAnswerKind::Resumable},
    {"RowsPastTheJournal",
     [](ResumeRequest& r) {
       // Rows are recorded one by one, so a crash explains one unrecorded row at most; with two,
       // something else must have written to the file.
       const std::string row = ResultFile::FormatRow(ResultRow{});
       WriteBytes(r.result_file, ReadBytes(r.result_file) + row + row);
     },
     ResumeAnswerKind::Refused, ResumeRefusalKind::FileChanged},
};

class ResumeProbeTest : public ::testing::TestWithParam<ProbeCase> {};

// The session must exist before the change is applied, as most changes to files read, overwrite or
// remove what it left.
TEST_P(ResumeProbeTest, AnswersFromTheJournalTheFileAndTheCommand) {
  ScratchDir scratch;
  ResumeRequest request;
  request.result_file = scratch / "out.csv";
  request.journal = JournalPathFor(request.result_file);
  request.site_root = kSite;
  WriteInterruptedRun(request.result_file, request.journal);
  GetParam().change(request);

  const ResumeAnswer answer = ProbeResume(request);
  ASSERT_EQ(answer.kind, GetParam().answer);
  // Both sides must agree on having a refusal before the block below dereferences them.
  ASSERT_EQ(answer.refusal.has_value(), GetParam().refusal.has_value());
  if (answer.refusal) {
    EXPECT_EQ(answer.refusal->kind, *GetParam().refusal);
    // Compared as optionals, so a refusal that is not about an option must name none.
    EXPECT_EQ(answer.refusal->option, GetParam().option);
  }
  if (answer.kind == ResumeAnswerKind::Resumable) {
    ASSERT_TRUE(answer.journal);
    EXPECT_EQ(answer.journal->all_rows.size(), 2u);
    // This comes from the journal: the Intact case never sets all_pages in its request, yet the
    // answer has to show it.
    EXPECT_TRUE(answer.journal->options.all_pages);
  }
}

// Case names become part of the test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Answers, ResumeProbeTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A file another run holds is not judged at all; its holder asks without the lock.
TEST(ResumeProbeHeldTest, AnotherRunsFileIsHeld) {
  ScratchDir scratch;
  ResumeRequest request;
  request.result_file = scratch / "out.csv";
  request.journal = JournalPathFor(request.result_file);
  request.site_root = kSite;
  WriteInterruptedRun(request.result_file, request.journal);
  platform::FileLock lock;
  // Taken only after the session is written and its result file closed, and held until the test
  // ends.
  ASSERT_FALSE(lock.Acquire(request.result_file, platform::FileLock::Open::Existing));
  EXPECT_EQ(ProbeResume(request).kind, ResumeAnswerKind::Held);
  // The lock is still held here, so only this flag can turn the answer from Held to Resumable.
  request.check_lock = false;
  EXPECT_EQ(ProbeResume(request).kind, ResumeAnswerKind::Resumable);
}

}  // namespace
}  // namespace korvel
