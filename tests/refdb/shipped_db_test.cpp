// The database the build ships: prefectures, municipalities and the category tree.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "common/encoding.h"
#include "refdb/refdb.h"
#include "refdb/statements.h"

namespace korvel {
namespace {

class ShippedDbTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(connection_.SetUp(std::string(KORVEL_BIN_DIR) + "/db/krv_data.db")); }
  void TearDown() override { query_.Close(); }

  Database connection_;
  Query query_{connection_};
};

TEST_F(ShippedDbTest, HoldsThe47PrefecturesInOrder) {
  const char* const expected[] = {
      "北海道", "青森県", "岩手県", "宮城県", "秋田県", "山形県", "福島県", "茨城県", "栃木県", "群馬県",
      "埼玉県", "千葉県", "東京都", "神奈川県", "新潟県", "富山県", "石川県", "福井県", "山梨県", "長野県",
      "岐阜県", "静岡県", "愛知県", "三重県", "滋賀県", "京都府", "大阪府", "兵庫県", "奈良県", "和歌山県",
      "鳥取県", "島根県", "岡山県", "広島県", "山口県", "徳島県", "香川県", "愛媛県", "高知県", "福岡県",
      "佐賀県", "長崎県", "熊本県", "大分県", "宮崎県", "鹿児島県", "沖縄県"};
  std::vector<std::string> names;
  query_.SetSql(sql::SelectAreaNames());
  for (query_.Open(); !query_.Eof(); query_.Next()) names.push_back(query_.FieldAsString("AREANAME"));
  EXPECT_EQ(names, std::vector<std::string>(std::begin(expected), std::end(expected)));
}

TEST_F(ShippedDbTest, MunicipalitiesCarryTheirPrefectureInTheirCode) {
  std::vector<int> all(47);
  for (int i = 0; i < 47; ++i) all[i] = i + 1;
  query_.SetSql(sql::SelectCitiesOfAreas(all));
  std::set<int> areas_seen;
  std::set<std::string> ids;
  int rows = 0;
  for (query_.Open(); !query_.Eof(); query_.Next(), ++rows) {
    const int area = query_.FieldAsInteger("AreaID");
    const std::string id = query_.FieldAsString("CityID");
    const std::string name = query_.FieldAsString("CityName");
    areas_seen.insert(area);
    ids.insert(id);
    ASSERT_EQ(id.size(), 5u) << id;
    ASSERT_EQ(std::stoi(id.substr(0, 2)), area) << id;
    // Every name survives the cp932 boundary: no "?" stands in for a character.
    ASSERT_TRUE(!name.empty() && name.find('?') == std::string::npos) << id;
  }
  EXPECT_EQ(areas_seen.size(), 47u);
  EXPECT_EQ(ids.size(), static_cast<size_t>(rows));
  EXPECT_GT(rows, 1700);
}

TEST_F(ShippedDbTest, TokyoStartsWithChiyodaAndSapporoIsListedByWard) {
  query_.SetSql(sql::SelectCitiesOfAreas({13}));
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.FieldAsString("CityID"), "13101");
  EXPECT_EQ(query_.FieldAsString("CityName"), "千代田区");
  query_.Close();

  query_.SetSql(sql::SelectCitiesByName(1, {"札幌市中央区", "札幌市"}));
  query_.Open();
  ASSERT_FALSE(query_.Eof());
  EXPECT_EQ(query_.FieldAsString("CityID"), "01101");
  query_.Next();
  EXPECT_TRUE(query_.Eof());  // the designated city itself is not a row
}

TEST_F(ShippedDbTest, CategoryTreeIsWellFormed) {
  struct Node {
    std::string code, name;
  };
  std::vector<Node> nodes;
  query_.SetSql(sql::SelectCategories());
  for (query_.Open(); !query_.Eof(); query_.Next())
    nodes.push_back({query_.FieldAsString("CatCode"), query_.FieldAsString("CatName")});
  ASSERT_FALSE(nodes.empty());
  ASSERT_LE(nodes.front().code.size(), 3u) << "the first row must be a genre";

  std::set<std::string> codes;
  int genres = 0, kinds = 0, kinds_of_genre = 0;
  bool special_name = false;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const Node& node = nodes[i];
    EXPECT_TRUE(codes.insert(node.code).second) << "duplicate " << node.code;
    EXPECT_FALSE(node.name.empty()) << node.code;
    // Codes become URL path segments.
    EXPECT_EQ(node.code.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-"), std::string::npos)
        << node.code;
    if (node.code.size() <= 3) {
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
  EXPECT_GT(kinds_of_genre, 0);
  EXPECT_GE(genres, 8);
  EXPECT_LE(genres, 12);
  EXPECT_GE(kinds, 80);
  EXPECT_LE(kinds, 150);
  EXPECT_TRUE(special_name);
}

}  // namespace
}  // namespace korvel
