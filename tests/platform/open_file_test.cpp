// Opening the result file: the opener gets the path as one argument, whatever
// characters it holds, and no shell sees it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/open_file.h"

namespace {

namespace fs = std::filesystem;

// A stand-in for xdg-open first on PATH: writes its argument count and
// arguments, one a line, to a file beside it.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("korvel-open-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    const fs::path opener = folder_ / "xdg-open";
    std::ofstream(opener) << "#!/bin/sh\n"
                             "printf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/args.tmp\"\n"
                             "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n";
    fs::permissions(opener, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    ::setenv("PATH", (folder_.string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    fs::remove_all(folder_);
  }

  // What the opener was given, once it has run.
  std::string Arguments() const {
    const fs::path args = folder_ / "args";
    for (int i = 0; i < 3000 && !fs::exists(args); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(args);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path folder_;
  std::string old_path_;
};

TEST_F(FakeOpener, PathReachesTheOpenerAsOneArgument) {
  const fs::path file = folder_ / "一覧 $(touch injected); `id` 'q' \"d\".csv";
  std::ofstream(file) << "x";
  ASSERT_TRUE(korvel::platform::OpenWithAssociatedProgram(file));
  EXPECT_EQ(Arguments(), "1\n" + file.string() + "\n");
  EXPECT_FALSE(fs::exists(folder_ / "injected"));
  EXPECT_FALSE(fs::exists("injected"));
}

TEST_F(FakeOpener, RelativePathIsMadeAbsoluteSoItIsNoOption) {
  const fs::path here = fs::current_path();
  fs::current_path(folder_);
  const bool started = korvel::platform::OpenWithAssociatedProgram("-x.csv");
  fs::current_path(here);
  ASSERT_TRUE(started);
  EXPECT_EQ(Arguments(), "1\n" + (folder_ / "-x.csv").string() + "\n");
}

TEST(OpenFile, MissingOpenerIsReportedNotThrown) {
  const char* path = std::getenv("PATH");
  const std::string old_path = path ? path : "";
  ::setenv("PATH", "/nonexistent-korvel", 1);
  EXPECT_FALSE(korvel::platform::OpenWithAssociatedProgram("/tmp/x.csv"));
  ::setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
