// Resuming checks the journal against the result file and the command before
// it writes anything: each tampering is refused and leaves both files as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "harvest/run_journal.h"
#include "harvest/worker.h"
#include "harvest/harvest_test_support.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;
using korvel::testing::TestSite;
using korvel::testing::WriteBytes;

// The two paths one run works on. Tamperings make a second pair by adding ".other" to both, so
// that a foreign run can be written beside the first and one of its files moved over.
struct Files {
  std::filesystem::path csv, journal;
};

// A run of one pair interrupted after writing a row for each address.
void WriteInterruptedRun(const Files& f, const std::string& site_root, const std::vector<std::string>& links,
                         CsvEncoding encoding = CsvEncoding::Cp932) {
  // The steps follow a run's own order: the result file is opened first because the journal
  // records its size before the first row, and each row is appended before its size and address
  // are recorded. PairDone is not called, so pair 0 stays open, which is what makes the run an
  // interrupted one. A failed ASSERT leaves only this helper, not the test that called it.
  RunOptions options;
  options.encoding = encoding;
  ResultFile csv;
  ASSERT_FALSE(csv.Open(f.csv, encoding));
  RunJournal journal;
  ASSERT_FALSE(journal.Create(f.journal, "key", site_root, options, {{1, "g", "k", "ramen"}}));
  ASSERT_FALSE(journal.WorkList({{"13101", "x"}}, csv.Size()));
  ASSERT_FALSE(journal.PairStarted(0));
  for (const std::string& link : links) {
    ResultRow row;
    row[0] = link;
    row[12] = site_root + link;
    ASSERT_FALSE(csv.AppendRow(row));
    ASSERT_FALSE(journal.RowWritten(csv.Size(), row[12]));
  }
  ASSERT_FALSE(csv.Close());
}

// The journal with the record starting with prefix replaced (or dropped when empty).
void ChangeRecord(const std::filesystem::path& journal, const std::string& prefix,
                  const std::function<std::string(const std::string&)>& change) {
  // Walks the newline-ended lines and hands each one that starts with prefix to change, so a run
  // of two rows has both of its "R " records changed. Bytes after the last newline are not copied,
  // and an empty line is dropped just like a record changed to "".
  std::string bytes = ReadBytes(journal), out;
  for (size_t start = 0, nl; (nl = bytes.find('\n', start)) != std::string::npos; start = nl + 1) {
    std::string line = bytes.substr(start, nl - start);
    if (line.rfind(prefix, 0) == 0) line = change(line);
    if (!line.empty()) out += line + "\n";
  }
  WriteBytes(journal, out);
}

struct Tampering {
  const char* name;
  // May change the files, the inputs the resume is started with, or both. It runs after the
  // interrupted run is written and before the test takes its copies.
  std::function<void(const Files&, RunInputs&)> apply;
  // gtest finds this by argument lookup and prints the name for a failing parameter; without it
  // the struct would be dumped as raw bytes.
  friend void PrintTo(const Tampering& t, std::ostream* os) { *os << t.name; }
};

const Tampering kTamperings[] = {
    {"SizeInTheMiddleOfARow",
     [](const Files& f, RunInputs&) {
       // A row record is "R", the result file's size after that row, and the address in hex. For
       // "R 300 x68" the second space is at 5, the digits between are "300", and the record
       // becomes "R 295 x68": a size that falls inside a row instead of at its end.
       ChangeRecord(f.journal, "R ", [](const std::string& r) {
         const size_t space = r.find(' ', 2);
         return "R " + std::to_string(std::stoll(r.substr(2, space - 2)) - 5) + r.substr(space);
       });
     }},
    {"HeaderSizeZero", [](const Files& f, RunInputs&) { ChangeRecord(f.journal, "H ", [](auto&) { return "H 0"; }); }},
    {"NoSiteRootRecorded", [](const Files& f, RunInputs&) { ChangeRecord(f.journal, "U ", [](auto&) { return ""; }); }},
    {"OtherSiteRoot", [](const Files&, RunInputs& in) { in.site_root = "http://127.0.0.2:8931/"; }},
    {"ReplacedResultFile",
     [](const Files& f, RunInputs& in) {
       // The other run has as many rows, with addresses of the same length, so the file moved into
       // place is as long as the one it replaces. Sizes alone cannot tell the two apart; the
       // addresses in the rows have to be compared.
       const Files other{f.csv.string() + ".other", f.journal.string() + ".other"};
       WriteInterruptedRun(other, in.site_root, {"spot/7/", "spot/8/"});
       std::filesystem::rename(other.csv, f.csv);
     }},
    {"AnotherRunsJournal",
     [](const Files& f, RunInputs& in) {
       // This journal knows one row, spot/7/, while the result file it now stands beside holds two
       // others.
       const Files other{f.csv.string() + ".other", f.journal.string() + ".other"};
       WriteInterruptedRun(other, in.site_root, {"spot/7/"});
       std::filesystem::rename(other.journal, f.journal);
     }},
    {"RowsPastTheJournal",
     [](const Files& f, RunInputs&) {
       // With a row appended before it is recorded, one stop between the two steps leaves a single
       // row the journal does not know. Two whole rows cannot come from such a stop.
       ResultRow row;
       WriteBytes(f.csv, ReadBytes(f.csv) + ResultFile::FormatRow(row) + ResultFile::FormatRow(row));
     }},
    {"OtherEncodingsHeader",
     [](const Files& f, RunInputs&) {
       // The journal was created with the Cp932 encoding, so a result file turned into UTF-8 with
       // a byte order mark no longer fits the options recorded in it.
       const std::string bytes = ReadBytes(f.csv);
       WriteBytes(f.csv, "\xEF\xBB\xBF" + Cp932ToUtf8(bytes));
     }},
    {"ResultFileMissing", [](const Files& f, RunInputs&) { std::filesystem::remove(f.csv); }},
    // The first row's address made the second's ("spot/1/" to "spot/2/"): a
    // resume would pass over the wrong business and write another twice.
    {"ChangedAddressInAMiddleRecord",
     [](const Files& f, RunInputs&) {
       // Counts the row records so that only the first is changed. In hex "1/" is 312f and "2/" is
       // 322f; rfind takes the last match because the site root in front may hold the same digits.
       // The length stays the same, and so does the recorded size.
       int seen = 0;
       ChangeRecord(f.journal, "R ", [&seen](std::string r) {
         if (seen++ == 0) r.replace(r.rfind("312f"), 4, "322f");
         return r;
       });
     }},
};

class ResumeRefusalTest : public ::testing::TestWithParam<Tampering> {
 protected:
  // Sets neither kinds nor options. The resumed run takes its kinds from the journal, as the
  // intact case shows by asking for the ramen pages.
  RunInputs Inputs() {
    RunInputs in;
    in.csv_path = scratch_ / "out.csv";
    in.journal_path = JournalPathFor(in.csv_path);
    in.site_root = site_.Root();
    in.pause_ms = 0;
    in.retry_base_ms = RetryBaseMs();  // the tests' short waits (test_environment.cpp)
    in.site_wait_base_ms = SiteWaitBaseMs();
    in.resume = true;
    return in;
  }
  RunReport Run(const RunInputs& in) {
    // The host offers no work list of its own, so the municipalities too must come from the
    // journal. It is declared before the worker so that it is destroyed after it, and its report
    // is read once WaitFor has returned.
    RecordingHost host({});
    HarvestWorker worker(host, in);
    worker.Start();
    worker.WaitFor();
    return host.report;
  }

  ScratchDir scratch_;
  TestSite site_;
};

TEST_P(ResumeRefusalTest, RefusesAndLeavesTheFilesAsTheyWere) {
  RunInputs in = Inputs();
  const Files f{in.csv_path, in.journal_path};
  WriteInterruptedRun(f, in.site_root, {"spot/1/", "spot/2/"});
  GetParam().apply(f, in);
  // Taken after the tampering: the files must stay as the tampering left them, not as the
  // interrupted run wrote them. Whether the file exists is kept apart from its bytes, so that a
  // refused resume which creates a missing result file is noticed.
  const bool had_csv = std::filesystem::exists(f.csv);
  const std::string csv = ReadBytes(f.csv), journal = ReadBytes(f.journal);

  const RunReport report = Run(in);
  // Either kind of error counts as a refusal, since some tamperings concern the journal and others
  // the result file.
  ASSERT_TRUE(report.run_error || report.file_error) << "resumed although tampered";
  EXPECT_EQ(std::filesystem::exists(f.csv), had_csv);
  EXPECT_EQ(ReadBytes(f.csv), csv);
  EXPECT_EQ(ReadBytes(f.journal), journal);
  // The refusal has to come before the first request to the site.
  EXPECT_TRUE(site_.Requests().empty());
}

// The names become part of the test names, so they must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Journals, ResumeRefusalTest, ::testing::ValuesIn(kTamperings),
                         [](const auto& info) { return std::string(info.param.name); });

// The listing now gives the pair's entries in another order: the rows written
// before the interruption are passed over by their address.
TEST_F(ResumeRefusalTest, AnIntactJournalGoesOnAndSkipsWrittenRowsByAddress) {
  // Runs once and without a parameter, although the fixture has one: GetParam must not be called
  // here.
  RunInputs in = Inputs();
  WriteInterruptedRun({in.csv_path, in.journal_path}, in.site_root, {"spot/1/"});
  const std::string before = ReadBytes(in.csv_path);
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 2}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage({"spot/2/", "spot/1/"}));
  // Only the second business gets a detail page, and the exact request list below holds no
  // /spot/1/.
  site_.SetPage("/spot/2/", DetailPage("two"));
  const RunReport report = Run(in);
  // The message is built only when the expectation fails, so run_error is dereferenced only when
  // it is set.
  EXPECT_FALSE(report.run_error) << report.run_error->detail;
  // Counts the rows of this run alone; the row from before the interruption is not in it.
  EXPECT_EQ(report.rows_written, 1);
  const std::string after = ReadBytes(in.csv_path);
  // What was written before the interruption must remain, byte for byte, as the start of the file.
  ASSERT_EQ(after.substr(0, before.size()), before);
  EXPECT_NE(after.find("\"two\""), std::string::npos);
  EXPECT_EQ(site_.Requests(), (std::vector<std::string>{"/phonebook/ramen/13/", "/phonebook/ramen/13101/1.html",
                                                        "/spot/2/"}));
}

}  // namespace
}  // namespace korvel
