// The result file and the journal grow at their end and are cut back to a row
// boundary; in a folder named in Japanese too (UTF-16 paths on Windows).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/append_file.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"

namespace korvel::platform {
namespace {

namespace fs = std::filesystem;

std::string Contents(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(AppendFileTest, GrowsAndIsCutBackInAJapaneseFolder) {
  const fs::path folder = fs::temp_directory_path() / PathFromUtf8("korvel-追記テスト_結果フォルダ");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path path = folder / PathFromUtf8("東京都.csv");
  EXPECT_EQ(PathToUtf8(path.filename()), "東京都.csv");

  AppendFile file;
  ASSERT_FALSE(file.Create(path));
  ASSERT_FALSE(file.Append("head\r\nrow 1\r\n"));
  ASSERT_FALSE(file.Append("row 2, cut"));
  ASSERT_TRUE(file.TruncateTo(13));
  ASSERT_FALSE(file.Append("row 2\r\n"));
  EXPECT_EQ(file.Size(), 20);
  ASSERT_FALSE(file.Close());
  EXPECT_EQ(Contents(path), "head\r\nrow 1\r\nrow 2\r\n");

  // Opened again, it goes on at its end; Create empties it.
  ASSERT_FALSE(file.OpenExisting(path));
  ASSERT_FALSE(file.Append("row 3\r\n"));
  ASSERT_FALSE(file.Close());
  EXPECT_EQ(Contents(path), "head\r\nrow 1\r\nrow 2\r\nrow 3\r\n");
  ASSERT_FALSE(file.Create(path));
  ASSERT_FALSE(file.Close());
  EXPECT_EQ(fs::file_size(path), 0u);
  fs::remove_all(folder);
}

TEST(AppendFileTest, MissingFolderGivesAMessageNamingThePath) {
  AppendFile file;
  const fs::path path = fs::temp_directory_path() / PathFromUtf8("korvel-無い") / "a.csv";
  const auto error = file.Create(path);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, FileFailureKind::Create);
  EXPECT_EQ(error->path, path);
  // ENOENT here; Windows says the path, not the file, is missing.
  EXPECT_EQ(CommonErrorOf(error->error), CommonError::NotFound) << error->error;
  EXPECT_FALSE(file.IsOpen());
  EXPECT_TRUE(file.OpenExisting(path));
}

}  // namespace
}  // namespace korvel::platform
