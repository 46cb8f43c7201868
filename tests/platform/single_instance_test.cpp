// The single-instance lock without a runtime folder (su -, cron): one holder at a time, and no lock
// file left in /tmp once it is released.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

using korvel::platform::LockFilePath;
using korvel::platform::SingleInstanceLock;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR")) saved_runtime_ = runtime;
    unsetenv("XDG_RUNTIME_DIR");
  }
  void TearDown() override {
    if (saved_runtime_) setenv("XDG_RUNTIME_DIR", saved_runtime_->c_str(), 1);
  }
  // A name of this test process only, so parallel runs do not meet.
  const std::string name_ = "Korvel_Search_test_" + std::to_string(getpid());

 private:
  std::optional<std::string> saved_runtime_;
};

TEST_F(SingleInstanceTest, OneHolderAtATimeAndNoFileLeftInTmp) {
  const std::filesystem::path file = LockFilePath(name_);
  EXPECT_EQ(file.parent_path(), "/tmp");
  {
    SingleInstanceLock first(name_);
    ASSERT_TRUE(first.Acquire());
    EXPECT_TRUE(std::filesystem::exists(file));
    SingleInstanceLock second(name_);
    EXPECT_FALSE(second.Acquire());
    first.Release();
    EXPECT_FALSE(std::filesystem::exists(file));
    // The next holder makes the file anew and removes it in turn, here at its end of life.
    EXPECT_TRUE(second.Acquire());
    SingleInstanceLock third(name_);
    EXPECT_FALSE(third.Acquire());
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

}  // namespace
