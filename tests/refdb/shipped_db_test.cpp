// The database the build ships: prefectures, municipalities and the category tree.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"

namespace korvel {
namespace {

// Checks the data in the database file found under the build's output folder, through the same
// readers the program uses. Each test gets a fresh connection_ from SetUp and only reads, so the
// tests need no order among them. They compare the prefecture names exactly, while municipalities
// and categories are held to rules and size ranges, so the data can be refreshed within those
// limits without editing the tests.
class ShippedDbTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(connection_.SetUp(std::string(KORVEL_BIN_DIR) + "/db/krv_data.db")); }

  Database connection_;
};

TEST_F(ShippedDbTest, HoldsThe47PrefecturesInOrder) {
  // A name's place in the list is its prefecture number: 北海道 is 1, 東京都 the 13th, 沖縄県 the 47th.
  // Comparing whole vectors catches a missing, extra or swapped name.
  const char* const expected[] = {
      "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県", "栃木県", "群馬県",
      "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県", "石川県", "福井県", "山梨県", "長野県",
      "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県",
      "鳥取県", "島根県", "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県", "高知県", "福岡県",
      "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};
  std::vector<std::string> names;
  for (const std::string& name : ReadPrefectureNames(connection_)) names.push_back(name);
  EXPECT_EQ(names, std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST_F(ShippedDbTest, MunicipalitiesCarryTheirPrefectureInTheirCode) {
  std::set<int> areas_seen;
  std::set<std::string> ids;
  int rows = 0;
  for (const ReferenceTables::City& city : ReadReferenceTables(connection_).cities) {
    ++rows;
    const int area = city.area_id;
    const std::string& id = city.code;
    const std::string& name = city.name;
    areas_seen.insert(area);
    ids.insert(id);
    // The length is asserted first because the next line cuts the code up. Its first two digits
    // are the prefecture, read as decimal: "01101" gives 1, "13101" gives 13.
    ASSERT_EQ(id.size(), 5u) << id;
    ASSERT_EQ(std::stoi(id.substr(0, 2)), area) << id;
    // Every name fits cp932, the result file's: no "?" stands in for a character.
    ASSERT_TRUE(!name.empty() && Utf8ToCp932(name).find('?') == std::string::npos) << id;
  }
  EXPECT_EQ(areas_seen.size(), 47u);
  // The set drops repeats, so equal sizes mean no code occurs twice.
  EXPECT_EQ(ids.size(), static_cast<size_t>(rows));
  EXPECT_GT(rows, 1700);
}

TEST_F(ShippedDbTest, TokyoStartsWithChiyodaAndSapporoIsListedByWard) {
  const std::vector<Municipality> tokyo = ReadMunicipalities(connection_, 13);
  ASSERT_FALSE(tokyo.empty());
  EXPECT_EQ(tokyo.front().code, "13101");
  EXPECT_EQ(tokyo.front().name, "千代田区");

  AreaSelection hokkaido;
  // Two codes are asked for, but only the ward 01101 has a row, so the work list holds one entry.
  hokkaido.municipalities = {"01101", "01100"};
  const std::vector<WorkItem> sapporo = ReadWorkList(connection_, hokkaido);
  ASSERT_EQ(sapporo.size(), 1u);  // the designated city itself is not a row
  EXPECT_EQ(sapporo.front().municipality_code, "01101");
}

TEST_F(ShippedDbTest, CategoryTreeIsWellFormed) {
  struct Node {
    std::string code, name;
  };
  std::vector<Node> nodes;
  for (const ReferenceTables::Category& category : ReadReferenceTables(connection_).categories)
    nodes.push_back({category.code, category.name});
  ASSERT_FALSE(nodes.empty());
  // The tree is stored as a flat list: a code of up to three characters opens a genre, and the
  // longer codes after it are its kinds. A kind in first place would belong to no genre.
  ASSERT_LE(nodes.front().code.size(), 3u) << "the first row must be a genre";

  std::set<std::string> codes;
  int genres = 0, kinds = 0, kinds_of_genre = 0;
  bool special_name = false;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    // Genres and kinds share this set, so a code may not appear in both roles either.
    EXPECT_TRUE(codes.insert(node.code).second) << "duplicate " << node.code;
    EXPECT_FALSE(node.name.empty()) << node.code;
    // Codes become URL path segments.
    EXPECT_EQ(node.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos)
        << node.code;
    if (node.code.size() <= 3) {
      // Each new genre closes the one before it, which must have had a kind; the first row has
      // none before it. The counter then starts again from 0.
      if (i > 0) {
        EXPECT_GT(kinds_of_genre, 0) << "genre without kinds before " << node.code;
      }
      ++genres;
      kinds_of_genre = 0;
    } else {
      ++kinds;
      ++kinds_of_genre;
    }
    special_name = special_name || node.name.find("＆") != std::string::npos;
  }
  // No genre follows the last one, so its kinds are checked here, after the loop.
  EXPECT_GT(kinds_of_genre, 0);
  EXPECT_GE(genres, 8);
  EXPECT_LE(genres, 12);
  EXPECT_GE(kinds, 80);
  EXPECT_LE(kinds, 150);
  EXPECT_TRUE(special_name);
}

}  // namespace
}  // namespace korvel
