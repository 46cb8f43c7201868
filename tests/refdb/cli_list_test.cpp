// korvel-cli list over the shipped database and over a missing one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace {

struct Result {
  int exit_code;
  std::string out;
};

Result RunCli(const std::string& args) {
  const std::string command = std::string(KORVEL_BIN_DIR) + "/korvel-cli " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string out;
  std::array<char, 4096> buffer;
  for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST(CliListTest, PrintsTheShippedTables) {
  const Result tokyo = RunCli("list cities 13");
  EXPECT_EQ(tokyo.exit_code, 0);
  EXPECT_EQ(tokyo.out.substr(0, tokyo.out.find('\n')), "13101\t千代田区");

  const Result prefectures = RunCli("list prefectures");
  EXPECT_EQ(prefectures.out.substr(0, prefectures.out.find('\n')), "1\t北海道");
  EXPECT_NE(prefectures.out.find("\n47\t沖縄県\n"), std::string::npos);

  const Result categories = RunCli("list categories");
  EXPECT_EQ(categories.out.substr(0, categories.out.find('\n')), "gou\tグルメ");
  EXPECT_NE(categories.out.find("\n  ramen\tラーメン\n"), std::string::npos);
}

// Usage errors, as for every command: a database that is not there, a
// prefecture the database does not hold.
TEST(CliListTest, MissingDatabaseAndBadPrefecture) {
  EXPECT_EQ(RunCli("list prefectures --db /nonexistent/krv_data.db").exit_code, 2);
  EXPECT_EQ(RunCli("list cities 48").exit_code, 2);
  EXPECT_EQ(RunCli("list cities 東京府").exit_code, 2);
}

// A prefecture by name, in full or without 都, 道, 府 or 県, lists what its number does.
TEST(CliListTest, APrefectureByNameListsWhatItsNumberDoes) {
  const Result by_number = RunCli("list cities 13");
  ASSERT_EQ(by_number.exit_code, 0);
  for (const char* name : {"東京都", "東京"}) {
    const Result by_name = RunCli(std::string("list cities ") + name);
    EXPECT_EQ(by_name.exit_code, 0) << name;
    EXPECT_EQ(by_name.out, by_number.out) << name;
  }
  EXPECT_EQ(RunCli("list cities 北海道").out, RunCli("list cities 1").out);
  EXPECT_EQ(RunCli("list cities 大阪").out, RunCli("list cities 27").out);
}

}  // namespace
