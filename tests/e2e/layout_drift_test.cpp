// A site whose markup changed: every changed form of a detail or category
// page ends the run within its first pages with exit 3, naming the page kind
// and the part no longer where it is read, writes no damaged row, keeps the
// journal, and a resume against the healthy site gives the uninterrupted file.
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "demo/demo_test_support.h"
#include "harvest/harvest_test_support.h"

namespace korvel {
namespace {

using demo::Drift;
using testing::DemoSite;
using testing::Lines;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

class LayoutDriftTest : public ::testing::Test {
 protected:
  void SetUp() override {
    site_.emplace();
    // A municipality whose ramen listing fits one page with a few entries.
    const demo::SiteData& data = site_->data();
    const int ramen = data.FindKind("ramen");
    for (int city : data.areas[data.FindArea(13)].cities) {
      const int count = site_->model().Count(city, ramen);
      if (count >= 4 && count <= 12) {
        city_ = data.cities[city].name;
        break;
      }
    }
    ASSERT_FALSE(city_.empty());
    ASSERT_EQ(Harvest("healthy.csv").exit_code, 0) << Errors();
    healthy_ = ReadBytes(dir_ / "healthy.csv");
  }

  void Serve(std::optional<Drift> drift, const demo::LinkSpelling& spelling = {}) {
    const int port = site_->port();
    site_.reset();
    demo::ServerOptions options;
    if (drift) options.drifts.insert(*drift);
    options.link_spelling = spelling;
    site_.emplace(options, testing::ShippedDb(), port);
  }

  testing::CommandResult Run(const std::string& args) {
    return RunCommand("KORVEL_RETRY_BASE_MS=1 '" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " +
                      site_->Root() + " " + args + " 2>'" + (dir_ / "err.txt").string() + "'");
  }
  testing::CommandResult Harvest(const std::string& out) {
    return Run("--out '" + (dir_ / out).string() + "' --force --pref 13 --city " + city_ + " --kind ramen");
  }
  std::string Errors() { return ReadBytes(dir_ / "err.txt"); }

  ScratchDir dir_;
  std::optional<DemoSite> site_;
  std::string city_;
  std::string healthy_;
};

struct DriftCase {
  const char* name;
  Drift drift;
  std::string says;  // on standard error: the page kind and the part
};

TEST_F(LayoutDriftTest, AChangedLayoutEndsTheRunNamingWhatMovedAndLosesNothing) {
  const std::string detail = "the site's detail pages are no longer as Korvel reads them (";
  const std::string category = "the site's category pages are no longer as Korvel reads them (";
  const DriftCase cases[] = {
      {"line under the heading", Drift::LineUnderHeading,
       detail + "not read whole: no position on the line where it is read)"},
      {"value on its label's line", Drift::ValueOnLabelLine, detail + "not a detail page)"},
      {"map code first", Drift::MapCodeFirst, detail + "not read whole: no address on the line below its label)"},
      {"detail page cut short", Drift::DetailCut, detail + "not read whole: no map code on the line below its label)"},
      {"list class renamed", Drift::ListClassRenamed,
       category + "not read whole: no municipality list before the ranking heading)"},
      {"count brackets changed", Drift::CountBrackets,
       category + "not read whole: a municipality line without its count in full-width brackets at its end)"},
      {"count on its own line", Drift::CountOwnLine,
       category + "not read whole: a municipality line without its count in full-width brackets at its end)"},
      {"ranking above the list", Drift::RankingFirst,
       category + "not read whole: no municipality list before the ranking heading)"},
      {"category page cut short", Drift::CategoryCut,
       category + "not read whole: the municipality list does not end with the ranking heading)"},
  };
  const size_t header_only = 1;
  for (const DriftCase& c : cases) {
    // A category page is the run's first: a run that never read the site
    // leaves no file behind, and running it again is all there is to do.
    const bool first_page = c.says.starts_with(category);
    Serve(c.drift);
    std::filesystem::remove(dir_ / "part.csv.krvjob");
    const auto r = Harvest("part.csv");
    EXPECT_EQ(r.exit_code, 3) << c.name << "\n" << r.out << Errors();
    EXPECT_NE(Errors().find(c.says), std::string::npos) << c.name << "\n" << Errors();
    EXPECT_NE(r.out.find("outcome: the site's layout changed"), std::string::npos) << c.name << "\n" << r.out;
    // No row with a column emptied or shifted: none at all.
    Serve(std::nullopt);
    if (first_page) {
      EXPECT_FALSE(std::filesystem::exists(dir_ / "part.csv")) << c.name;
      EXPECT_FALSE(std::filesystem::exists(dir_ / "part.csv.krvjob")) << c.name;
      EXPECT_EQ(Harvest("part.csv").exit_code, 0) << c.name << "\n" << Errors();
    } else {
      EXPECT_EQ(Lines(ReadBytes(dir_ / "part.csv")).size(), header_only) << c.name;
      ASSERT_TRUE(std::filesystem::exists(dir_ / "part.csv.krvjob")) << c.name;
      EXPECT_EQ(Run("--resume --out '" + (dir_ / "part.csv").string() + "'").exit_code, 0) << c.name << "\n" << Errors();
    }
    EXPECT_EQ(ReadBytes(dir_ / "part.csv"), healthy_) << c.name;
    std::filesystem::remove(dir_ / "part.csv");
  }
}

// Links in every spelling the site may use name the same pages: the file is
// byte for byte the healthy one, and an earlier file knows every business.
TEST_F(LayoutDriftTest, EverySpellingOfALinkIsTheSamePage) {
  struct Case { const char* name; demo::LinkSpelling spelling; };
  const auto spelled = [](bool demo::LinkSpelling::*flag) {
    demo::LinkSpelling spelling;
    spelling.*flag = true;
    return spelling;
  };
  const Case cases[] = {
      {"absolute links", spelled(&demo::LinkSpelling::absolute)},
      {"links with the host alone", spelled(&demo::LinkSpelling::host_relative)},
      {"links with a query", spelled(&demo::LinkSpelling::query)},
      {"detail redirected to ?sid=", spelled(&demo::LinkSpelling::redirect_sid)},
      {"detail redirected to index.html", spelled(&demo::LinkSpelling::redirect_index)},
  };
  for (const Case& c : cases) {
    Serve(std::nullopt, c.spelling);
    const auto r = Harvest("part.csv");
    EXPECT_EQ(r.exit_code, 0) << c.name << "\n" << r.out << Errors();
    EXPECT_EQ(ReadBytes(dir_ / "part.csv"), healthy_) << c.name;
    // Every business is known by its path, whatever its link's spelling: nothing is new.
    const auto known = Run("--out '" + (dir_ / "again.csv").string() + "' --force --pref 13 --city " + city_ +
                           " --kind ramen --skip-known '" + (dir_ / "healthy.csv").string() + "'");
    EXPECT_EQ(known.exit_code, 1) << c.name << "\n" << known.out << Errors();
  }
}

}  // namespace
}  // namespace korvel
