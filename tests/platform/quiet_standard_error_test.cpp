// A library's own lines on standard error are set aside while it runs, and
// standard error works as before afterwards.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "platform/quiet_standard_error.h"

namespace korvel::platform {
namespace {

TEST(QuietStandardErrorTest, WhatTheWorkWritesIsLostAndWhatFollowsIsKept) {
  ::testing::internal::CaptureStderr();
  std::fputs("before\n", stderr);
  bool ran = false;
  WithoutStandardError([&] {
    std::fprintf(stderr, "[ERROR] the library's own words\n");  // as libxlsxwriter writes them
    ran = true;
  });
  std::fputs("after\n", stderr);
  const std::string seen = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(ran);
  EXPECT_EQ(seen, "before\nafter\n");
}

}  // namespace
}  // namespace korvel::platform
