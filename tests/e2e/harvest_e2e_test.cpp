// korvel-cli harvest against the local demo site, end to end, each test with
// its own copy of the program folder.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "demo/demo_test_support.h"
#include "folder_files.h"
#include "harvest/harvest_test_support.h"

namespace korvel {
namespace {

using testing::DemoSite;
using testing::FileNames;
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
  // A whole run leaves no journal beside the result and nothing in the program's folder.
  EXPECT_EQ(FileNames(dir_.path()), (std::vector<std::string>{"err.txt", "out.csv", "prog"}));
  EXPECT_EQ(FileNames(dir_ / "prog" / "db"), std::vector<std::string>{"krv_data.db"});
}

// A municipality of 東京都 and two kinds of business whose first listing pages
// share a business, one of those pages also showing a name with characters
// cp932 cannot hold.
struct OptionsShowcase {
  int city = -1, kinds[2] = {-1, -1};
  std::string shared_path;  // detail page listed under both kinds
  std::string rare;         // UTF-8, the characters cp932 cannot hold
};

// The characters of text that do not come back from cp932.
std::string CharactersCp932CannotHold(const std::string& utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string ch = utf8.substr(i, length);
    if (Cp932ToUtf8(Utf8ToCp932(ch)) != ch) out += ch;
    i += length;
  }
  return out;
}

OptionsShowcase FindOptionsShowcase(const demo::SiteModel& model, const demo::SiteData& data) {
  const int per_page = demo::SiteModel::kEntriesPerPage;
  for (int city : data.areas[data.FindArea(13)].cities) {
    for (int kind = 0; kind < int(data.kinds.size()); ++kind) {
      for (int n = 1; n <= std::min(model.Count(city, kind), per_page); ++n) {
        const demo::Business shared = model.MakeBusiness(city, kind, n);
        if (shared.kind == kind) continue;  // the pair's own business
        OptionsShowcase found{city, {shared.kind, kind}, shared.path, {}};
        for (int k : found.kinds)
          for (int m = 1; m <= std::min(model.Count(city, k), per_page) && found.rare.empty(); ++m)
            found.rare = CharactersCp932CannotHold(model.MakeBusiness(city, k, m).name);
        if (!found.rare.empty()) return found;
      }
    }
  }
  return {};
}

// The demo site gives the run options something to show: a business listed
// under two kinds is written once with --no-duplicates, and the UTF-8 file
// keeps the characters that the cp932 file holds as "?".
TEST_F(HarvestE2eTest, TheDemoSiteShowsWhatTheRunOptionsChange) {
  DemoSite site;
  const OptionsShowcase pick = FindOptionsShowcase(site.model(), site.data());
  ASSERT_GE(pick.city, 0) << "no municipality of 東京都 shows both";
  const std::string selection = " --pref 13 --city '" + site.data().cities[pick.city].name + "' --kind " +
                                site.data().kinds[pick.kinds[0]].code + " --kind " + site.data().kinds[pick.kinds[1]].code;
  std::map<std::string, std::string> files;  // by the options given
  for (const std::string options : {"", "--no-duplicates", "--encoding utf8"}) {
    const auto r = Harvest("--out '" + Out() + "' " + options + selection, site.Root());
    ASSERT_EQ(r.exit_code, 0) << options << "\n" << r.out << ReadBytes(dir_ / "err.txt");
    files[options] = ReadBytes(Out());
  }
  auto count = [](const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = 0; (p = text.find(part, p)) != std::string::npos; p += part.size()) ++n;
    return n;
  };
  const std::string shared = "\"" + site.Root() + pick.shared_path + "\",\r\n";
  EXPECT_EQ(count(files[""], shared), 2u);
  EXPECT_EQ(count(files["--no-duplicates"], shared), 1u);
  EXPECT_EQ(count(files["--no-duplicates"], "\r\n"), count(files[""], "\r\n") - 1);

  // The UTF-8 file holds what the cp932 file holds, with the characters kept
  // (an address has "-" for them: its half-width form turns "?" into "-").
  const std::string utf8 = files["--encoding utf8"].substr(3);
  EXPECT_EQ(ReplaceAllText(Utf8ToCp932(utf8), "?", "-"), ReplaceAllText(files[""], "?", "-"));
  EXPECT_NE(utf8.find(pick.rare), std::string::npos) << pick.rare;
  EXPECT_EQ(Cp932ToUtf8(files[""]).find(pick.rare), std::string::npos);
  EXPECT_GE(count(files[""], "?"), 1u);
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

// Runs from one program folder share nothing but the reference database: two
// and three at once each write the file one of them writes alone.
TEST_F(HarvestE2eTest, RunsAtOnceFromOneProgramFolderEachWriteTheirOwnFile) {
  demo::ServerOptions slow;
  slow.latency_ms = 1;  // so that the runs overlap from start to end
  DemoSite site(slow);
  const std::string selection = "--pref 13 --city 千代田区 --city 中央区 --city 港区 --kind ramen --kind sushi";
  const auto command = [&](const std::string& out) {
    return "'" + (dir_ / "prog" / "korvel-cli").string() + "' harvest --pause 0 --site " + site.Root() + " " +
           selection + " --out '" + (dir_ / out).string() + "' >/dev/null 2>&1";
  };
  ASSERT_EQ(RunCommand(command("solo.csv")).exit_code, 0);
  const std::string solo = ReadBytes(dir_ / "solo.csv");
  for (int runs : {2, 3}) {
    std::string together;
    for (int i = 0; i < runs; ++i) together += command("run" + std::to_string(i) + ".csv") + " & ";
    ASSERT_EQ(RunCommand(together + "wait").exit_code, 0);
    for (int i = 0; i < runs; ++i)
      EXPECT_EQ(ReadBytes(dir_ / ("run" + std::to_string(i) + ".csv")), solo) << runs << " runs, run " << i;
  }
}

}  // namespace
}  // namespace korvel
