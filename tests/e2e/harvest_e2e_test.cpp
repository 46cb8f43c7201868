// korvel-cli harvest against the local demo site, end to end. Each test runs
// its own copy of the program so that its page file is its own.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "demo/demo_test_support.h"
#include "harvest/harvest_test_support.h"

namespace korvel {
namespace {

using testing::DemoSite;
using testing::ReadBytes;
using testing::CommandResult;
using testing::RunCommand;
using testing::ScratchDir;

std::string ReplaceAllText(std::string text, const std::string& from, const std::string& to) {
  for (size_t p = 0; (p = text.find(from, p)) != std::string::npos; p += to.size()) text.replace(p, from.size(), to);
  return text;
}

class HarvestE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "prog" / "db");
    std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/korvel-cli", dir_ / "prog" / "korvel-cli");
    std::filesystem::copy_file(testing::ShippedDb(), dir_ / "prog" / "db" / "krv_data.db");
  }
  CommandResult Harvest(const std::string& args, const std::string& root) {
    return RunCommand("'" + (dir_ / "prog" / "korvel-cli").string() + "' harvest --pause 0 --site " + root + " " +
                      args + " 2>'" + (dir_ / "err.txt").string() + "'");
  }
  std::string Out() const { return (dir_ / "out.csv").string(); }

  ScratchDir dir_;
};

TEST_F(HarvestE2eTest, ARunWritesExactlyTheExpectedFile) {
  DemoSite site;
  const auto r = Harvest("--out '" + Out() + "' --pref 13 --city 千代田区 --city 中央区 --city 港区 --kind ramen --kind sushi",
                         site.Root());
  ASSERT_EQ(r.exit_code, 0) << r.out << ReadBytes(dir_ / "err.txt");
  EXPECT_NE(r.out.find("outcome: completed"), std::string::npos) << r.out;
  // Page addresses carry the site's port; the expected file has "{ROOT}" there.
  const std::string got = ReplaceAllText(ReadBytes(Out()), site.Root(), "{ROOT}");
  EXPECT_EQ(got, ReadBytes(std::string(KORVEL_TEST_DATA) + "/e2e_harvest_tokyo.csv"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prog" / "db" / "tmp.dat"));
}

TEST_F(HarvestE2eTest, ExitCodesTellTheOutcome) {
  DemoSite site;
  struct Case {
    std::string args;
    std::string root;
    int exit_code;
  };
  const Case cases[] = {
      // 小笠原村 has no business of this kind in the demo site: header only.
      {"--out '" + Out() + "' --pref 13 --city 小笠原村 --kind ramen", site.Root(), 1},
      {"--out '" + Out() + "' --pref 13 --city 千代田区 --kind ramen", "http://127.0.0.1:1/", 3},
      {"--out '" + (dir_ / "missing" / "out.csv").string() + "' --pref 13 --city 千代田区 --kind ramen", site.Root(), 4},
      {"--out '" + Out() + "' --pref 13 --city 存在しない市 --kind ramen", site.Root(), 2},
      {"--out '" + Out() + "' --prefs 13 --kind no-such-kind", site.Root(), 2},
  };
  for (const auto& c : cases) {
    const auto r = Harvest(c.args, c.root);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args << "\n" << r.out << ReadBytes(dir_ / "err.txt");
  }
}

}  // namespace
}  // namespace korvel
