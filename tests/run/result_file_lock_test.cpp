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
  EXPECT_NE(second->file_error->find("another run"), std::string::npos) << *second->file_error;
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
    EXPECT_NE(report.file_error->find(replace ? "replaced" : "deleted"), std::string::npos) << *report.file_error;
    // The journal stays: the run did not end well.
    EXPECT_TRUE(std::filesystem::exists(scratch_ / "run.krvjob"));
  }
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
