// The settings file is replaced whole: new bytes over old ones (in a folder
// named in Japanese too), nothing left beside it, and the old bytes kept when
// the new ones cannot be put in place.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/path_text.h"
#include "platform/replace_file.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int EntriesIn(const fs::path& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(ReplaceFileTest, NewBytesReplaceOldOnesAndNothingIsLeftBeside) {
  const fs::path folder = fs::temp_directory_path() / PathFromUtf8("korvel-置換テスト_設定");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path path = folder / "krv.ini";
  const std::string versions[] = {"[Config]\r\nArea=13\r\n", "[Config]\r\nArea=1\r\nInterruptedRun=a.csv\r\n", ""};
  for (const std::string& bytes : versions) {
    EXPECT_FALSE(ReplaceFileContents(path, bytes));
    EXPECT_EQ(Contents(path), bytes);
    EXPECT_EQ(EntriesIn(folder), 1) << "a temporary file was left";
  }
  fs::remove_all(folder);
}

TEST(ReplaceFileTest, WhatCannotBePutInPlaceLeavesTheOldState) {
  const fs::path folder = fs::temp_directory_path() / "korvel-replace-refused";
  fs::remove_all(folder);
  fs::create_directories(folder / "krv.ini" / "inside");  // a folder where the file would go
  const auto into_folder = ReplaceFileContents(folder / "krv.ini", "[Config]\r\n");
  ASSERT_TRUE(into_folder);
  EXPECT_TRUE(fs::is_directory(folder / "krv.ini" / "inside"));
  EXPECT_EQ(EntriesIn(folder), 1) << "a temporary file was left";

  const auto no_folder = ReplaceFileContents(folder / "missing" / "krv.ini", "[Config]\r\n");
  ASSERT_TRUE(no_folder);
  EXPECT_EQ(no_folder->kind, FileFailureKind::Create);
  EXPECT_FALSE(fs::exists(folder / "missing"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace korvel::platform
