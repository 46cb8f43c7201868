// Which pairs of a run an earlier row may be listed under: the municipality its
// address begins with, each kind it names.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "harvest/gone_businesses.h"
#include "platform/path_text.h"

namespace korvel {
namespace {

ResultRow Row(const std::string& kinds, const std::string& address) {
  ResultRow row;
  row[2] = kinds;
  row[4] = address;
  row[12] = "http://127.0.0.1:1/spot/1/";
  return row;
}

TEST(GoneBusinessesTest, ARowMayBeListedUnderEveryPairOfItsMunicipalityAndKinds) {
  // Kinds: 0 ラーメン, 1 寿司, 2 その他 (food), 3 その他 (shops); municipalities:
  // a city whose name begins another's, and that other one.
  const GoneBusinesses gone(
      {{"01100", "北海道札幌市"}, {"01101", "北海道札幌市中央区"}},
      {{1, " グルメ", " ラーメン", "ramen"},
       {1, " グルメ", " 寿司", "sushi"},
       {1, " グルメ", " その他", "gou-etc"},
       {1, " ショッピング", " その他", "sho-etc"}});
  const struct {
    const char* kinds;
    const char* address;
    std::optional<std::vector<int>> pairs;
  } cases[] = {
      {"ラーメン", "北海道札幌市北1条西2-3", std::vector<int>{0}},
      {"ラーメン、寿司", "北海道札幌市中央区大通1-1", std::vector<int>{4, 5}},  // the longer name wins
      {"寿司、ラーメン", "北海道札幌市中央区大通1-1", std::vector<int>{4, 5}},  // every kind, not the first only
      {"その他", "北海道札幌市北1条", std::vector<int>{2, 3}},                // one name, two kinds
      {"ラーメン", "青森県青森市新町1-1", std::nullopt},                       // outside the run
      {"うどん、ラーメン", "北海道札幌市北1条", std::nullopt},  // a listing of うどん may name it
      {"ラーメン、うどん", "北海道札幌市北1条", std::nullopt},
      {"", "北海道札幌市北1条", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(gone.PairsOf(Row(c.kinds, c.address)), c.pairs) << c.kinds << " " << c.address;
}

TEST(GoneBusinessesTest, TheWindowsGoneFileSitsBesideTheResult) {
  EXPECT_EQ(GoneFilePathFor("d/NAME.csv"), platform::PathFromUtf8("d/NAME_掲載終了.csv"));
}

}  // namespace
}  // namespace korvel
