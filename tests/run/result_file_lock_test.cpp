// A result file belongs to one run at a time, and a run notices when its file
// is deleted or replaced under it.
#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <optional>
#include <string>

#include "common/encoding.h"
#include "harvest/run_journal.h"
#include "harvest/worker.h"
#include "harvest/harvest_test_support.h"
#include "platform/path_text.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

using korvel::testing::ReadBytes;
using korvel::testing::ScratchDir;
using korvel::testing::TestSite;
using korvel::testing::WriteBytes;

class ResultFileLockTest : public ::testing::Test {
 protected:
  ResultFileLockTest() {
    site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 2}}));
    site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage({"spot/1/", "spot/2/"}));
    site_.SetPage("/spot/1/", DetailPage("one"));
    site_.SetPage("/spot/2/", DetailPage("two"));
  }
  RunInputs Inputs(const std::string& journal_name) {
    RunInputs in;
    in.csv_path = scratch_ / "out.csv";
    in.journal_path = scratch_ / journal_name;
    in.site_root = site_.Root();
    in.pause_ms = 0;
    in.retry_base_ms = RetryBaseMs();  // the tests' short waits (test_environment.cpp)
    in.site_wait_base_ms = SiteWaitBaseMs();
    in.kinds = {{1, "g", "k", "ramen"}};
    return in;
  }
  static RunReport Run(const RunInputs& in) {
    RecordingHost host({"13101,x"});
    HarvestWorker worker(host, in);
    worker.Start();
    worker.WaitFor();
    return host.report;
  }

  ScratchDir scratch_;
  TestSite site_;
};

TEST_F(ResultFileLockTest, ASecondRunOnTheSameFileIsRefused) {
  std::optional<RunReport> second;
  // The second run starts while the first is reading a detail page.
  site_.OnRequest("/spot/1/", [&] {
    if (!second) second = Run(Inputs("second.krvjob"));
  });
  const RunReport first = Run(Inputs("first.krvjob"));
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->file_error);
  EXPECT_EQ(second->file_error->kind, platform::FileFailureKind::HeldByAnotherRun);
  EXPECT_FALSE(first.file_error);
  EXPECT_EQ(first.rows_written, 2);
  const std::string csv = ReadBytes(scratch_ / "out.csv");
  EXPECT_EQ(csv.find('\0'), std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 3) << csv;
}

TEST_F(ResultFileLockTest, AFileDeletedOrReplacedDuringTheRunIsNoSuccess) {
#ifdef _WIN32
  // Windows hides a deleted file's name at once (or refuses to open it while its last handle
  // is open); Wine keeps it openable, so the run cannot tell there.
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
    GTEST_SKIP() << "under Wine a deleted file stays openable until its last handle closes";
#endif
  for (const bool replace : {false, true}) {
    site_.OnRequest("/spot/2/", [&] {
      std::filesystem::remove(scratch_ / "out.csv");
      if (replace) WriteBytes(scratch_ / "out.csv", "someone else's\r\n");
    });
    const RunReport report = Run(Inputs("run.krvjob"));
    ASSERT_TRUE(report.file_error) << replace;
    EXPECT_EQ(report.file_error->kind,
              replace ? platform::FileFailureKind::Replaced : platform::FileFailureKind::Deleted);
    // The journal stays: the run did not end well.
    EXPECT_TRUE(std::filesystem::exists(scratch_ / "run.krvjob"));
  }
}

// Another program cuts the result file short or puts another file in its
// place while a run, fresh or resumed, is reading a detail page: the run
// writes nothing more to it (no row at an old offset, no hole of NUL bytes),
// ends with the file error naming it, and says that its journal no longer
// fits the file.
TEST_F(ResultFileLockTest, AFileShortenedOrReplacedByAnotherProgramIsLeftAsItIsAndSaid) {
#ifdef _WIN32
  if (GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr)
    GTEST_SKIP() << "under Wine a deleted file stays openable until its last handle closes";
#endif
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 3}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage({"spot/1/", "spot/2/", "spot/3/"}));
  const std::string theirs = "someone else's\r\n";
  struct Case {
    const char* name;
    bool resumed;  // the run goes on from a journal whose session missed spot/3
    bool replace;  // else the file is cut to 20 bytes
  };
  for (const Case c : {Case{"fresh, shortened", false, false}, Case{"fresh, replaced", false, true},
                       Case{"resumed, shortened", true, false}, Case{"resumed, replaced", true, true}}) {
    ScratchDir dir;
    RunInputs in = Inputs("unused");
    in.csv_path = dir / "out.csv";
    in.journal_path = JournalPathFor(in.csv_path);
    in.retry_base_ms = 1;
    site_.OnRequest("/spot/2/", [] {});
    site_.OnRequest("/spot/3/", [] {});
    if (c.resumed) {
      site_.SetPage("/spot/3/", "");  // fails for good: the journal keeps the pair open
      ASSERT_EQ(Run(in).outcome, RunOutcome::Incomplete) << c.name;
      site_.SetPage("/spot/3/", DetailPage("three"));
      in.resume = true;
    }
    // While the last page the run will write is being read.
    std::string left;  // what the other program leaves
    site_.OnRequest(c.resumed ? "/spot/3/" : "/spot/2/", [&] {
      if (c.replace) {
        std::filesystem::remove(in.csv_path);
        WriteBytes(in.csv_path, theirs);
      } else {
        std::filesystem::resize_file(in.csv_path, 20);
      }
      left = ReadBytes(in.csv_path);
    });
    const RunReport report = Run(in);
    const std::string after = ReadBytes(in.csv_path);
    EXPECT_EQ(report.outcome, RunOutcome::FileError) << c.name;
    ASSERT_TRUE(report.file_error) << c.name;
    EXPECT_EQ(report.file_error->kind,
              c.replace ? platform::FileFailureKind::Replaced : platform::FileFailureKind::Shortened) << c.name;
    EXPECT_EQ(report.file_error->path.filename(), "out.csv") << c.name;
    EXPECT_EQ(left.size(), c.replace ? theirs.size() : 20u) << c.name;
    EXPECT_EQ(after, left) << c.name;
    EXPECT_TRUE(report.file_changed_elsewhere) << c.name;
    // The journal stays, and the end says that --resume cannot go on from it.
    EXPECT_TRUE(std::filesystem::exists(in.journal_path)) << c.name;
    EXPECT_TRUE(report.resume_refusal) << c.name;
  }
}

// A folder whose journal cannot be removed when the run has finished (here a
// folder put in its place): the run is complete, and says the journal is left.
TEST_F(ResultFileLockTest, AJournalThatCannotBeRemovedIsSaid) {
  RunInputs in = Inputs("out.csv.krvjob");
  site_.OnRequest("/spot/2/", [&] {
    std::filesystem::rename(in.journal_path, scratch_ / "moved.krvjob");
    std::filesystem::create_directories(in.journal_path / "held");
  });
  const RunReport report = Run(in);
  EXPECT_EQ(report.outcome, RunOutcome::Completed);
  ASSERT_TRUE(report.journal_removal_error);
  EXPECT_EQ(report.journal_removal_error->kind, platform::FileFailureKind::Remove);
  EXPECT_EQ(report.journal_removal_error->path.filename(), "out.csv.krvjob");
  EXPECT_TRUE(report.journal_removal_error->error);
  EXPECT_FALSE(report.resume_refusal);
}

// The file the user named is the file written: a link planted as the result
// file or its journal, or a name the file system cannot hold, stops the run
// before its first request and leaves every file as it was.
TEST_F(ResultFileLockTest, NothingIsWrittenThroughALinkOrUnderANameTooLong) {
  struct Case {
    const char* name;
    std::string csv, journal;
    const char* link;  // which of the two is a link to the victim
  };
  std::string long_stem;
  // 漢 so many times that the result file's name fits and its journal's does
  // not: 255 bytes a name on Linux, 255 characters on Windows.
#ifdef _WIN32
  const int kanji = 250;
#else
  const int kanji = 82;
#endif
  for (int i = 0; i < kanji; ++i) long_stem += "\xE6\xBC\xA2";
  const Case cases[] = {
      {"journal is a link", "out.csv", "out.csv.krvjob", "journal"},
      {"result file is a link", "out.csv", "out.csv.krvjob", "csv"},
      {"journal name too long", long_stem + ".csv", long_stem + ".csv.krvjob", ""},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    if (*c.link != '\0') continue;  // links need rights a Windows user rarely has
#endif
    ScratchDir dir;
    WriteBytes(dir / "victim.txt", "keep me\n");
    if (std::string(c.link) == "journal") std::filesystem::create_symlink(dir / "victim.txt", dir / c.journal);
    if (std::string(c.link) == "csv") std::filesystem::create_symlink(dir / "victim.txt", dir / c.csv);
    RunInputs in = Inputs("unused");
    in.csv_path = dir.path() / platform::PathFromUtf8(c.csv);
    in.journal_path = dir.path() / platform::PathFromUtf8(c.journal);
    const size_t requests_before = site_.Requests().size();
    const RunReport report = Run(in);
    EXPECT_EQ(report.outcome, RunOutcome::FileError) << c.name;
    EXPECT_EQ(site_.Requests().size(), requests_before) << c.name;
    EXPECT_EQ(ReadBytes(dir / "victim.txt"), "keep me\n") << c.name;
    if (std::string(c.link).empty()) {
      EXPECT_FALSE(std::filesystem::exists(in.csv_path)) << c.name;
    }
  }
}

// A folder removed under a run is noticed at the next row, not at the end.
TEST_F(ResultFileLockTest, ARemovedFolderEndsTheRunAtTheNextRow) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps a folder whose files are open";
#endif
  site_.SetPage("/phonebook/ramen/13/", CategoryPage("ramen", {{"13101", 3}}));
  site_.SetPage("/phonebook/ramen/13101/1.html", ListingPage({"spot/1/", "spot/2/", "spot/3/"}));
  site_.SetPage("/spot/3/", DetailPage("three"));
  const std::filesystem::path folder = scratch_ / "results";
  std::filesystem::create_directory(folder);
  site_.OnRequest("/spot/1/", [&] { std::filesystem::remove_all(folder); });
  RunInputs in = Inputs("unused");
  in.csv_path = folder / "out.csv";
  in.journal_path = folder / "out.csv.krvjob";
  const RunReport report = Run(in);
  EXPECT_EQ(report.outcome, RunOutcome::FileError);
  const std::vector<std::string> requests = site_.Requests();
  EXPECT_EQ(std::count(requests.begin(), requests.end(), "/spot/3/"), 0);
}

}  // namespace
}  // namespace korvel
