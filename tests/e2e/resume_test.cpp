// A run killed at random moments and resumed each time ends with exactly the
// file of one uninterrupted run.
#include <algorithm>
#include <chrono>
#include <functional>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "demo/demo_test_support.h"
#include "folder_files.h"
#include "harvest/harvest_test_support.h"
#include "harvest/run_journal.h"

namespace korvel {
namespace {

using testing::DemoSite;
using testing::FileNames;
using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

class ResumeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "prog" / "db");
    std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/korvel-cli", program_);
    std::filesystem::copy_file(testing::ShippedDb(), dir_ / "prog" / "db" / "krv_data.db");
  }

  // Starts korvel-cli harvest; kills it after kill_after when given. Returns
  // the exit code, or -9 when it was killed.
  int Harvest(std::vector<std::string> args, std::chrono::milliseconds kill_after = std::chrono::milliseconds(0)) {
    return Harvest(std::move(args), kill_after, nullptr);
  }

  // Starts korvel-cli harvest and sends it a signal as soon as kill_when holds.
  int HarvestKilledWhen(std::vector<std::string> args, const std::function<bool()>& kill_when,
                        int signal = SIGKILL) {
    return Harvest(std::move(args), std::chrono::milliseconds(0), &kill_when, signal);
  }

  int Harvest(std::vector<std::string> args, std::chrono::milliseconds kill_after,
              const std::function<bool()>* kill_when, int signal = SIGKILL) {
    args.insert(args.begin(), {program_.string(), "harvest", "--pause", pause_ms_, "--site", site_.Root()});
    testing::ChildProcess child(std::move(args), testing::ChildOutput::Discard(), testing::ChildOutput::ToFile(errors_));
    if (kill_after.count() > 0) {
      std::this_thread::sleep_for(kill_after);
      child.Signal(SIGKILL);
    } else if (kill_when != nullptr) {
      while (true) {
        if (const auto code = child.Ended()) return *code;
        if ((*kill_when)()) {
          child.Signal(signal);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return child.Wait();
  }

  // Runs args (a harvest into part.csv), stopping each process with signal at a
  // random moment a few rows after it started (somewhere in a download, a pause,
  // a write or a journal record) kills_wanted times and resuming it; then lets
  // one run to its end. Returns the number of stops. A killed run dies; an
  // interrupted one (SIGINT, SIGTERM) ends itself with exit 130.
  int KillAndResume(const std::vector<std::string>& first, int kills_wanted, int signal = SIGKILL,
                    std::chrono::microseconds longest_delay = std::chrono::microseconds(3000)) {
    const int stopped_code = signal == SIGKILL ? -SIGKILL : 130;
    std::mt19937 random(20261216);
    const auto rows_now = [&] {
      const std::string part = ReadBytes(Out("part.csv"));
      return std::count(part.begin(), part.end(), '\n');
    };
    const auto kill_soon = [&] {
      const auto rows_at_start = rows_now();
      const auto rows_more = 1 + static_cast<long>(random() % 4);
      const auto delay = std::chrono::microseconds(random() % longest_delay.count());
      return [=, &rows_now] {
        if (rows_now() < rows_at_start + rows_more) return false;
        std::this_thread::sleep_for(delay);
        return true;
      };
    };
    int kills = 0, code = HarvestKilledWhen(first, kill_soon(), signal);
    kills += code == stopped_code;
    for (int round = 0; code != 0 && round < 200; ++round) {
      EXPECT_TRUE(code == stopped_code) << "exit " << code;
      if (code != stopped_code) break;
      // Every line of the file so far is a complete row.
      const std::string part = ReadBytes(Out("part.csv"));
      EXPECT_TRUE(part.empty() || part.substr(part.size() - 2) == "\r\n");
      // Killed before its journal held the work list: nothing to go on with, start again.
      const auto journal = ReadJournal(Out("part.csv") + ".krvjob");
      std::vector<std::string> args = first;
      if (journal && journal->Resumable()) args = {"--resume", "--out", Out("part.csv")};
      code = kills < kills_wanted ? HarvestKilledWhen(args, kill_soon(), signal) : Harvest(args);
      kills += code == stopped_code;
    }
    EXPECT_EQ(code, 0);
    return kills;
  }

  std::string Out(const char* name) const { return (dir_ / name).string(); }
  // The selection followed by more arguments.
  std::vector<std::string> SelectionWith(std::initializer_list<std::string> more) const {
    std::vector<std::string> args = selection_;
    args.insert(args.end(), more);
    return args;
  }

  static demo::ServerOptions SlowSite() {
    demo::ServerOptions options;
    options.latency_ms = 1;  // long enough a run to be killed twenty times
    return options;
  }

  ScratchDir dir_;
  DemoSite site_{SlowSite()};
  std::string pause_ms_ = "0";
  std::filesystem::path program_ = dir_ / "prog" / "korvel-cli";
  std::filesystem::path errors_ = dir_ / "prog" / "stderr.txt";  // the last run's standard error
  const std::vector<std::string> selection_ = {"--pref", "13", "--city", "千代田区", "--city", "中央区",
                                               "--city", "港区", "--city", "新宿区", "--kind", "ramen",
                                               "--kind", "sushi", "--kind", "izakaya"};
};

TEST_F(ResumeTest, KilledAtRandomMomentsAndResumedGivesTheSameFile) {
  std::vector<std::string> whole = SelectionWith({"--out", Out("whole.csv")});
  ASSERT_EQ(Harvest(whole), 0);
  const std::string expected = ReadBytes(Out("whole.csv"));

  std::vector<std::string> first = SelectionWith({"--out", Out("part.csv")});
  EXPECT_GE(KillAndResume(first, 20), 20);
  EXPECT_EQ(ReadBytes(Out("part.csv")), expected);
  EXPECT_FALSE(std::filesystem::exists(Out("part.csv") + ".krvjob"));  // a finished run keeps no journal
}

// Ctrl-C and SIGTERM stop the run at any moment, also inside a pause or an
// extraction: no cut row is written, and resuming gives the uninterrupted file.
class StopSignalTest : public ResumeTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, StoppedAtRandomMomentsAndResumedGivesTheSameFile) {
  pause_ms_ = "20";  // a pause long enough to be interrupted in
  std::vector<std::string> whole = SelectionWith({"--out", Out("whole.csv")});
  ASSERT_EQ(Harvest(whole), 0);
  const std::string expected = ReadBytes(Out("whole.csv"));

  std::vector<std::string> first = SelectionWith({"--out", Out("part.csv")});
  EXPECT_GE(KillAndResume(first, 20, GetParam(), std::chrono::microseconds(25000)), 20);
  EXPECT_EQ(ReadBytes(Out("part.csv")), expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) { return std::string(info.param == SIGINT ? "SIGINT" : "SIGTERM"); });

// A repeat harvest records its earlier files: the resumed run still passes
// over their businesses.
TEST_F(ResumeTest, ARepeatHarvestKilledAndResumedGivesTheSameFile) {
  std::vector<std::string> whole = SelectionWith({"--out", Out("whole.csv")});
  ASSERT_EQ(Harvest(whole), 0);
  // Every other business of the run is known from an earlier file.
  std::string known;
  const std::string rows = ReadBytes(Out("whole.csv"));
  size_t line = 0;
  for (size_t start = 0, end; (end = rows.find('\n', start)) != std::string::npos; start = end + 1, ++line)
    if (line % 2 == 0) known += rows.substr(start, end + 1 - start);
  WriteBytes(Out("known.csv"), known);
  std::vector<std::string> repeat = SelectionWith({"--skip-known", Out("known.csv"), "--out", Out("new.csv")});
  ASSERT_EQ(Harvest(repeat), 0);
  const std::string expected = ReadBytes(Out("new.csv"));

  repeat[repeat.size() - 1] = Out("part.csv");
  EXPECT_GE(KillAndResume(repeat, 5), 5);
  EXPECT_EQ(ReadBytes(Out("part.csv")), expected);
}

// --csv-guard reaches the file (the demo site has names that begin with "@"
// or "+"), and a resumed run keeps it from its journal.
TEST_F(ResumeTest, AGuardedRunKilledAndResumedKeepsItsGuard) {
  std::vector<std::string> whole = SelectionWith({"--csv-guard", "--out", Out("whole.csv")});
  ASSERT_EQ(Harvest(whole), 0);
  const std::string expected = ReadBytes(Out("whole.csv"));
  EXPECT_TRUE(expected.find("\"'@") != std::string::npos || expected.find("\"'+") != std::string::npos);
  EXPECT_TRUE(expected.find("\"@") == std::string::npos && expected.find("\"+") == std::string::npos);

  whole.back() = Out("part.csv");
  EXPECT_GE(KillAndResume(whole, 3), 3);
  EXPECT_EQ(ReadBytes(Out("part.csv")), expected);
}

TEST_F(ResumeTest, AJournalIsNeverUsedUnasked) {
  std::vector<std::string> args = SelectionWith({"--out", Out("part.csv")});
  // Killed once its journal can be resumed.
  const auto resumable = [&] {
    const auto journal = ReadJournal(Out("part.csv") + ".krvjob");
    return journal && journal->Resumable();
  };
  ASSERT_EQ(HarvestKilledWhen(args, resumable), -SIGKILL);
  ASSERT_TRUE(std::filesystem::exists(Out("part.csv") + ".krvjob"));
  EXPECT_EQ(Harvest(args), 2);                                                      // refuses to overwrite
  EXPECT_EQ(Harvest({"--resume", "--out", Out("part.csv"), "--kind", "ramen"}), 2);  // its own selection only
  EXPECT_EQ(Harvest({"--resume", "--out", Out("other.csv")}), 2);                    // nothing to resume
  args.push_back("--force");
  EXPECT_EQ(Harvest(args), 0);
}

// A resume keeps the interrupted run's options: one given that differs is
// refused by name and leaves both files as they were; given as the run had
// them, or the session's own, they are taken.
TEST_F(ResumeTest, ARunOptionGivenWithResumeMustBeTheJournals) {
  const std::string out = Out("part.csv"), journal = out + ".krvjob";
  const auto resumable = [&] {
    const auto state = ReadJournal(journal);
    return state && state->Resumable();
  };
  ASSERT_EQ(HarvestKilledWhen(SelectionWith({"--out", out, "--all-pages"}), resumable), -SIGKILL);
  const std::string csv_before = ReadBytes(out), journal_before = ReadBytes(journal);
  struct Case {
    std::vector<std::string> more;
    const char* named;
  };
  const Case cases[] = {{{"--page-cap", "1"}, "--page-cap"},
                        {{"--encoding", "utf8"}, "--encoding"},
                        {{"--no-duplicates"}, "--no-duplicates"},
                        {{"--all-pages", "--csv-guard"}, "--csv-guard"}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--resume", "--out", out};
    args.insert(args.end(), c.more.begin(), c.more.end());
    EXPECT_EQ(Harvest(args), 2) << c.named;
    EXPECT_NE(ReadBytes(errors_.string()).find(c.named), std::string::npos) << ReadBytes(errors_.string());
    EXPECT_EQ(ReadBytes(out), csv_before) << c.named;
    EXPECT_EQ(ReadBytes(journal), journal_before) << c.named;
  }
  EXPECT_EQ(Harvest({"--resume", "--out", out, "--all-pages", "--page-cap", "100", "--pace", "start"}), 0)
      << ReadBytes(errors_.string());
}

TEST_F(ResumeTest, CtrlCStopsTheRunWithCompleteRowsAndTheJournalKept) {
  std::vector<std::string> args = SelectionWith({"--out", Out("part.csv")});
  const auto some_rows = [&] {
    const std::string csv = ReadBytes(Out("part.csv"));
    return std::count(csv.begin(), csv.end(), '\n') >= 5;
  };
  ASSERT_EQ(HarvestKilledWhen(args, some_rows, SIGINT), 130);
  const std::string csv = ReadBytes(Out("part.csv"));
  EXPECT_EQ(csv.substr(csv.size() - 4), "\",\r\n");
  EXPECT_EQ(FileNames(dir_.path()), (std::vector<std::string>{"part.csv", "part.csv.krvjob", "prog"}));
  EXPECT_EQ(FileNames(dir_ / "prog" / "db"), std::vector<std::string>{"krv_data.db"});
  EXPECT_EQ(Harvest({"--resume", "--out", Out("part.csv")}), 0);
}

}  // namespace
}  // namespace korvel
