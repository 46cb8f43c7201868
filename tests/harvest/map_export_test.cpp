// Map files from a result file: KML and GeoJSON checked against their formats'
// rules by tests/data/check_map_file.py, one point per row with a position.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "harvest/harvest_test_support.h"
#include "harvest/map_export.h"
#include "harvest/result_file.h"

namespace korvel {
namespace {

using testing::Lines;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

// A row named name at (lat, lon), its other values marked with the name; the
// first name holds every character XML and JSON escape.
ResultRow Row(const std::string& name, const std::string& lat, const std::string& lon) {
  // The coordinates sit at indexes 9 and 10, latitude first, as in the result file's columns.
  ResultRow row;
  // Each cell also carries its own column number, so index 2 of 札幌 holds "値3 札幌" and a swapped or
  // dropped column shows up in the comparison.
  for (size_t c = 0; c < row.size(); ++c) row[c] = "値" + std::to_string(c + 1) + " " + name;
  row[0] = name;
  row[9] = lat;
  row[10] = lon;
  return row;
}

// Three of the seven rows can be placed. The others fail in different ways: blank, exactly 0/0, a
// latitude above 90, and text that is not a plain number. The negative pair shows that a sign
// alone does not disqualify a row.
const std::vector<ResultRow>& Rows() {
  static const std::vector<ResultRow> rows = {
      Row("A&B <カフェ> \"1号\" 'x' \\", "35.681236", "139.767125"),
      Row("位置なし", "", ""),
      Row("ゼロ", "0", "0"),
      Row("札幌", "43.062096", "141.354376"),
      Row("範囲外", "95.1", "141.0"),
      Row("書式違い", "35.6.1", "+139.7"),
      Row("南西", "-33.8688", "-151.2093"),
  };
  return rows;
}

TEST(MapExportTest, EveryRowWithAPositionIsOnePointAndTheOthersAreNamed) {
  ScratchDir dir;
  struct Case {
    const char* file;
    CsvEncoding encoding;
  } cases[] = {{"cp932.kml", CsvEncoding::Cp932}, {"utf8.kml", CsvEncoding::Utf8},
               {"cp932.geojson", CsvEncoding::Cp932}, {"utf8.geojson", CsvEncoding::Utf8}};
  for (const Case& c : cases) {
    const std::filesystem::path csv = dir / (std::string(c.file) + ".csv"), map = dir / c.file;
    {
      // The block ends the writer's life before ExportMap reads the same path; Close is called
      // explicitly so that its error is checked.
      ResultFile file;
      ASSERT_FALSE(file.Open(csv, c.encoding));
      for (const ResultRow& row : Rows()) ASSERT_FALSE(file.AppendRow(row));
      ASSERT_FALSE(file.Close());
    }
    MapExportCounts counts;
    std::vector<std::string> unplaced;
    const auto format = MapFormatFor(map);
    // An unknown extension gives no format, so this must hold before *format is read below.
    ASSERT_TRUE(format) << c.file;
    const auto error = ExportMap(csv, map, *format, &counts, [&](const UnplacedRow& row) {
      unplaced.push_back(std::to_string(row.line) + " " + row.name);
    });
    ASSERT_FALSE(error) << error->text;
    EXPECT_EQ(counts.placed, 3u) << c.file;
    EXPECT_EQ(counts.unplaced, 4u) << c.file;
    EXPECT_EQ(unplaced, (std::vector<std::string>{"3 位置なし", "4 ゼロ", "6 範囲外", "7 書式違い"})) << c.file;

    // Longitude first, the name as the title, every other value kept.
    std::vector<std::string> expected;
    for (const ResultRow& row : Rows()) {
      // The placed rows are picked by name, independently of the exporter's own rule; rfind at
      // position 0 is a prefix test.
      if (row[0] != "札幌" && row[0] != "南西" && row[0].rfind("A&B", 0) != 0) continue;
      // Coordinates lead the line and come again among the 13 values, so 札幌 starts "141.354376",
      // "43.062096", "札幌".
      std::string line = row[10] + "\t" + row[9];
      for (const std::string& value : row) line += "\t" + value;
      expected.push_back(line);
    }
    const auto r = RunCommand("python3 '" + std::string(KORVEL_TEST_DATA) + "/check_map_file.py' '" + map.string() + "'");
    EXPECT_EQ(r.exit_code, 0) << c.file << ": " << r.out;
    EXPECT_EQ(Lines(r.out), expected) << c.file;
    EXPECT_FALSE(std::filesystem::exists(map.string() + ".partial"));
  }
}

TEST(MapExportTest, TheFormatIsChosenByTheExtension) {
  EXPECT_EQ(MapFormatFor("a/b.kml"), MapFormat::Kml);
  EXPECT_EQ(MapFormatFor("b.KML"), MapFormat::Kml);
  EXPECT_EQ(MapFormatFor("b.geojson"), MapFormat::GeoJson);
  EXPECT_EQ(MapFormatFor("b.xlsx"), std::nullopt);
  EXPECT_EQ(MapFormatFor("b.json"), std::nullopt);
  EXPECT_EQ(MapPathFor("d/NAME.csv", MapFormat::Kml), std::filesystem::path("d/NAME.kml"));
}

}  // namespace
}  // namespace korvel
