// A repeat harvest against the next edition of the demo site names the
// businesses it closed, judged only where every pair a business may be listed
// under was read to its end; the others are counted as not judged.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "demo/demo_test_support.h"
#include "harvest/harvest_test_support.h"

namespace korvel {
namespace {

using testing::DemoSite;
using testing::Lines;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

const char* const kCities[] = {"千代田区", "中央区", "港区", "新宿区"};
const char* const kKinds[] = {"ramen", "sushi", "cafe"};

std::string Selection() {
  std::string args = " --pref 13";
  for (const char* city : kCities) args += std::string(" --city ") + city;
  for (const char* kind : kKinds) args += std::string(" --kind ") + kind;
  return args;
}

// The site path of a result row: what follows the root in its last value.
std::string PathOf(const std::string& line, const std::string& root) {
  const size_t at = line.rfind(root);
  return at == std::string::npos ? std::string() : line.substr(at + root.size(), line.size() - at - root.size() - 3);
}

class GoneHarvestTest : public ::testing::Test {
 protected:
  testing::CommandResult Harvest(const DemoSite& site, const std::string& args) {
    return RunCommand("KORVEL_RETRY_BASE_MS=1 '" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " +
                      site.Root() + " " + args + " 2>'" + (dir_ / "err.txt").string() + "'");
  }
  std::string Errors() { return ReadBytes(dir_ / "err.txt"); }
  std::string Out(const char* name) const { return (dir_ / name).string(); }

  ScratchDir dir_;
};

struct GoneCase {
  const char* name;
  bool all_pages;
  std::string broken_listing;  // "kind/city": its first listing page never answers
  int exit_code;
};

// The old file holds every business of edition 1; edition 2 closed some. A
// pair tells who is gone only when its listing was read to its end: not with a
// failed page, not when only its first page was read and more were listed. A
// business of a kind outside the run may be listed there: it is not judged.
TEST_F(GoneHarvestTest, ARepeatReportsExactlyTheBusinessesClosedInThePairsReadToTheirEnd) {
  const DemoSite old_site;
  const std::string old_csv = Out("old.csv");
  ASSERT_EQ(Harvest(old_site, "--all-pages --out '" + old_csv + "'" + Selection()).exit_code, 0) << Errors();
  const std::vector<std::string> old_rows = Lines(ReadBytes(old_csv));

  const GoneCase cases[] = {
      {"every page, one pair failing", true, "ramen/13102", 6},
      {"first listing pages only", false, "", 0},
  };
  for (const GoneCase& c : cases) {
    demo::ServerOptions options;
    options.edition = 2;
    if (!c.broken_listing.empty()) options.broken_paths = {"/phonebook/" + c.broken_listing + "/1.html"};
    const DemoSite site(options);
    const demo::SiteModel& model = site.model();
    const demo::SiteData& data = site.data();
    const demo::SiteModel old_model(data, demo::ServerOptions{}.seed, 1);

    // A business may be listed under its municipality and each of its kinds:
    // it is gone when every such pair is a pair of the run read to its end and
    // none named it, else not judged (unless a listing read named it).
    const int area = data.FindArea(13);
    std::vector<int> run_kinds;
    for (const char* kind_code : kKinds) run_kinds.push_back(data.FindKind(kind_code));
    std::set<std::pair<int, int>> whole_pairs;  // (city, kind)
    std::set<std::string> named;
    std::map<std::string, demo::Business> earlier;  // by path
    int not_judged_pairs = 0;
    for (const int kind : run_kinds) {
      for (int city : data.areas[area].cities) {
        const std::string& name = data.cities[city].name;
        if (std::find(std::begin(kCities), std::end(kCities), name) == std::end(kCities)) continue;
        for (int number : old_model.Listing(city, kind)) {
          const demo::Business business = old_model.MakeBusiness(city, kind, number);
          earlier.emplace(business.path, business);
        }
        const bool failed = c.broken_listing == data.kinds[kind].code + "/" + data.cities[city].code;
        if (failed) {
          ++not_judged_pairs;
          continue;
        }
        const std::vector<int> now = model.Listing(city, kind);
        // Without --all-pages, page 1; an approximate count trusts only a page that is not full.
        const size_t read = c.all_pages ? now.size() : std::min<size_t>(now.size(), demo::SiteModel::kEntriesPerPage);
        for (size_t i = 0; i < read; ++i) named.insert(model.SpotPath(city, kind, now[i]));
        const bool approximate = model.ListsSpotsDirectly(area, kind);
        const bool whole = c.all_pages || now.size() < size_t(demo::SiteModel::kEntriesPerPage) ||
                           (now.size() == size_t(demo::SiteModel::kEntriesPerPage) && !approximate);
        if (whole)
          whole_pairs.insert({city, kind});
        else
          ++not_judged_pairs;
      }
    }
    std::set<std::string> closed;
    int not_judged = 0;
    for (const auto& [path, business] : earlier) {
      if (named.count(path)) continue;
      bool judged = true;
      for (int kind : business.kinds)
        judged = judged && std::find(run_kinds.begin(), run_kinds.end(), kind) != run_kinds.end() &&
                 whole_pairs.count({business.city, kind});
      if (judged) {
        closed.insert(path);
        continue;
      }
      ++not_judged;
    }
    ASSERT_GT(not_judged_pairs, 0) << c.name;
    ASSERT_GT(closed.size(), 0u) << c.name;

    const std::string gone_csv = Out("gone.csv");
    const auto r = Harvest(site, std::string(c.all_pages ? "--all-pages " : "") + "--out '" + Out("new.csv") +
                                     "' --force --skip-known '" + old_csv + "' --gone '" + gone_csv + "'" + Selection());
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << ": " << Errors();
    // The gone file: the old file's header and its rows of the closed businesses, in its order.
    // A business listed under two kinds is in the old file twice and gone once.
    std::vector<std::string> expected = {old_rows.front()};
    std::set<std::string> taken;
    for (size_t i = 1; i < old_rows.size(); ++i) {
      const std::string path = PathOf(old_rows[i], old_site.Root());
      if (closed.count(path) && taken.insert(path).second) expected.push_back(old_rows[i]);
    }
    EXPECT_EQ(Lines(ReadBytes(gone_csv)), expected) << c.name;
    EXPECT_NE(r.out.find("\ngone: " + std::to_string(closed.size()) + "\npairs not judged for gone: " +
                         std::to_string(not_judged_pairs) + " "),
              std::string::npos)
        << c.name << ": " << r.out;
    EXPECT_NE(r.out.find("\nbusinesses not judged for gone: " + std::to_string(not_judged) + " "), std::string::npos)
        << c.name << ": " << r.out;
  }
}

// A business closed since the earlier file, listed there under a kind of the
// run but naming first a kind outside it, is counted as not judged: never
// silently passed over, never reported gone (a listing the run did not read
// may still name it).
TEST_F(GoneHarvestTest, ABusinessOfAKindOutsideTheRunIsCountedAsNotJudged) {
  const DemoSite old_site;
  demo::ServerOptions options;
  options.edition = 2;
  const DemoSite site(options);
  const demo::SiteData& data = site.data();
  const demo::SiteModel& old_model = old_site.model();
  const int area = data.FindArea(13);
  // A pair of Tokyo whose listing lost such a business.
  std::string city_name, kind_code;
  for (int kind = 0; kind < int(data.kinds.size()) && city_name.empty(); ++kind) {
    if (old_model.ListsSpotsDirectly(area, kind)) continue;
    for (int city : data.areas[area].cities) {
      const std::vector<int> now = site.model().Listing(city, kind);
      for (int number : old_model.Listing(city, kind)) {
        const demo::Business business = old_model.MakeBusiness(city, kind, number);
        if (business.kinds.front() != kind && std::find(now.begin(), now.end(), number) == now.end()) {
          city_name = data.cities[city].name;
          kind_code = data.kinds[kind].code;
        }
      }
      if (!city_name.empty()) break;
    }
  }
  ASSERT_FALSE(city_name.empty()) << "no such business in the demo site";
  const std::string selection = " --all-pages --pref 13 --city " + city_name + " --kind " + kind_code;
  ASSERT_EQ(Harvest(old_site, "--out '" + Out("old.csv") + "'" + selection).exit_code, 0) << Errors();
  const auto r = Harvest(site, "--out '" + Out("new.csv") + "' --skip-known '" + Out("old.csv") + "' --gone '" +
                                   Out("gone.csv") + "'" + selection);
  // Nothing new to write is exit 1; the pair is read whole either way.
  EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1) << r.exit_code << Errors();
  EXPECT_NE(r.out.find("\npairs not judged for gone: 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("\nbusinesses not judged for gone: 0\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nbusinesses not judged for gone: "), std::string::npos) << r.out;
}

// Killed at random moments and resumed each time, the run ends with the gone
// file of one uninterrupted run: no row twice, none missing.
TEST_F(GoneHarvestTest, AResumedRunReportsTheSame) {
  const DemoSite old_site;
  const std::string old_csv = Out("old.csv");
  const std::string selection = " --all-pages --prefs 13 --genre gou";
  ASSERT_EQ(Harvest(old_site, "--out '" + old_csv + "'" + selection).exit_code, 0) << Errors();
  demo::ServerOptions options;
  options.edition = 2;
  options.latency_ms = 2;  // a run long enough to be killed a few times
  const DemoSite site(options);
  const auto args = [&](const char* out, const char* gone) {
    return "--out '" + Out(out) + "' --skip-known '" + old_csv + "' --gone '" + Out(gone) + "'" + selection;
  };
  ASSERT_EQ(Harvest(site, args("whole.csv", "whole_gone.csv")).exit_code, 0) << Errors();
  const std::string whole_gone = ReadBytes(dir_ / "whole_gone.csv");
  ASSERT_GT(Lines(whole_gone).size(), 10u);

  const std::string killed = "timeout -s KILL ";
  const std::string cli = "'" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " + site.Root() + " ";
  int kills = 0, code = 137;
  bool resume = false;
  for (int round = 0; (code == 137 || code == 2) && round < 40; ++round) {
    // Kill a little later each round, so the run always gets on. A run killed
    // before its journal held the work list has nothing to resume (exit 2):
    // it starts anew.
    const std::string after = std::to_string(0.3 + 0.1 * round) + " ";
    const std::string run = resume ? "--resume --out '" + Out("part.csv") + "'"
                                   : "--force " + args("part.csv", "part_gone.csv");
    code = RunCommand("KORVEL_RETRY_BASE_MS=1 " + killed + after + cli + run + " >/dev/null 2>&1").exit_code;
    kills += code == 137;
    resume = code == 137;
  }
  EXPECT_EQ(code, 0);
  EXPECT_GT(kills, 0);
  EXPECT_EQ(ReadBytes(dir_ / "part_gone.csv"), whole_gone);
}

}  // namespace
}  // namespace korvel
