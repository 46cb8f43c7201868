// korvel-cli export: the workbook read back with Python's zipfile and the sheet XML.
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "common/text.h"
#include "harvest/result_file.h"
#include "harvest_test_support.h"

namespace korvel {
namespace {

using testing::Lines;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;
using testing::WriteBytes;

ResultRow Row(const std::vector<std::string>& utf8) {
  ResultRow row;
  for (size_t i = 0; i < row.size() && i < utf8.size(); ++i) row[i] = utf8[i];
  return row;
}

// Values that Excel would turn into numbers, dates or formulas when opening a CSV.
const std::vector<ResultRow> kRows = {
    Row({"山田商店　本町店", "やまだしょうてん", "ラーメン、中華料理", "〒001-0012", "北海道札幌市北区1-2", "011-234-5678",
         "札幌駅", "約450m", "約18m", "43.062096", "141.354376", "9 522 345*12", "http://127.0.0.1/spot/1/"}),
    Row({"=HYPERLINK(\"http://x\")", "+81", "-5", "@SUM(A1)", "1-2", "0123456789012345678", "2024/01/02", "3月4日",
         "000", "1e5", "", "say \"hi\", then", "http://127.0.0.1/spot/2/"}),
};

class WorkbookTest : public ::testing::Test {
 protected:
  testing::CommandResult Export(const std::string& args) {
    return RunCommand("'" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' export " + args + " 2>'" +
                      (dir_ / "err.txt").string() + "'");
  }
  std::string Errors() { return ReadBytes(dir_ / "err.txt"); }
  // The workbook as read_workbook.py sees it: lines of "what<TAB>value...".
  std::vector<std::string> ReadBack(const std::filesystem::path& xlsx) {
    const auto r = RunCommand("python3 '" + std::string(KORVEL_TEST_DATA) + "/read_workbook.py' '" + xlsx.string() + "'");
    EXPECT_EQ(r.exit_code, 0);
    return Lines(r.out);
  }
  void WriteResultFile(const std::filesystem::path& path, CsvEncoding encoding) {
    ResultFile file;
    ASSERT_FALSE(file.Open(path, encoding));
    for (const auto& row : kRows) ASSERT_FALSE(file.AppendRow(row));
    ASSERT_FALSE(file.Close());
  }

  ScratchDir dir_;
};

std::string Expected(const ResultRow& row) {
  std::string line = "row";
  for (const auto& v : row) line += "\t" + v;
  return line;
}

TEST_F(WorkbookTest, EveryValueIsATextCellUnderAFrozenBoldHeaderWithAFilter) {
  for (const CsvEncoding encoding : {CsvEncoding::Cp932, CsvEncoding::Utf8}) {
    const auto csv = dir_ / "東京 leads.csv";
    WriteResultFile(csv, encoding);
    const auto result = Export("'" + csv.string() + "'");
    ASSERT_EQ(result.exit_code, 0) << Errors();
    EXPECT_EQ(result.out, "rows: 2\nfile: " + (dir_ / "東京 leads.xlsx").string() + "\n");

    const std::vector<std::string> sheet = ReadBack(dir_ / "東京 leads.xlsx");
    const std::vector<std::string> expected = {
        "sheet\t東京 leads",
        "types\tinlineStr",  // every value a string, written row by row: no number, date or boolean cell
        "formulas\t0",
        "formats\t@",
        "bold\tA1 B1 C1 D1 E1 F1 G1 H1 I1 J1 K1 L1 M1",
        "autofilter\tA1:M3",
        "pane\tactivePane=bottomLeft state=frozen topLeftCell=A2 ySplit=1",
    };
    ASSERT_GE(sheet.size(), expected.size() + 4);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(sheet[i], expected[i]);
    EXPECT_EQ(sheet[8], "row\t名称\t名称かな\t業種\t郵便番号\t住所\t電話番号\t最寄駅\t距離\t標高\t緯度（世界測地系）\t"
                        "経度（世界測地系）\tマップコード\tページURL");
    EXPECT_EQ(sheet[9], Expected(kRows[0]));
    EXPECT_EQ(sheet[10], Expected(kRows[1]));
  }
}

TEST_F(WorkbookTest, ColumnWidthsFollowTheContent) {
  WriteResultFile(dir_ / "r.csv", CsvEncoding::Cp932);
  ASSERT_EQ(Export("'" + (dir_ / "r.csv").string() + "' --out '" + (dir_ / "w.xlsx").string() + "'").exit_code, 0);
  const std::vector<std::string> sheet = ReadBack(dir_ / "w.xlsx");
  ASSERT_GE(sheet.size(), 8u);
  // Width in digits plus a margin of two; the file stores it with Excel's padding
  // (under one digit more). 名称かな: eight full-width characters in row 1
  // ("やまだしょうてん"); 電話番号: nineteen digits in row 2; 経度: its header's
  // nine full-width characters.
  std::vector<std::string> widths;
  std::istringstream width_list(sheet[7].substr(sheet[7].find('\t') + 1));
  for (std::string width; width_list >> width;) widths.push_back(width);
  ASSERT_EQ(widths.size(), 13u);
  for (const auto& [column, digits] : std::vector<std::pair<int, double>>{{1, 18}, {5, 21}, {10, 20}}) {
    EXPECT_GE(std::stod(widths[column]), digits) << column;
    EXPECT_LT(std::stod(widths[column]), digits + 1) << column;
  }
}

struct RefusedCase {
  const char* name;
  std::string content;  // of in.csv; "-" for no file
  int exit_code;
  std::string message;
  friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class WorkbookRefusedTest : public WorkbookTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(WorkbookRefusedTest, ClearErrorAndNoWorkbook) {
  const auto csv = dir_ / "in.csv";
  if (GetParam().content == "/") std::filesystem::create_directory(csv);
  else if (GetParam().content != "-") WriteBytes(csv, GetParam().content);
  const auto result = Export("'" + csv.string() + "'");
  EXPECT_EQ(result.exit_code, GetParam().exit_code);
  EXPECT_NE(Errors().find(GetParam().message), std::string::npos) << Errors();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "in.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "in.xlsx.partial"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorkbookRefusedTest,
    ::testing::Values(
        RefusedCase{"Missing", "-", 2, "no result file"},
        RefusedCase{"OtherCsv", "a,b,c\r\n1,2,3\r\n", 2, "is not a Korvel result file: its first line"},
        RefusedCase{"ShortRow", ResultFile::HeaderLine() + "\r\n\"a\",\"b\",\r\n", 2, "line 2 is not a row of 13"},
        RefusedCase{"FourteenValues", ResultFile::HeaderLine() + "\r\n" +
                                   "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\r\n",
                    2, "is not a row of 13"},
        RefusedCase{"Folder", "/", 2, "in.csv is a folder, not a result file"}),
    [](const auto& info) { return std::string(info.param.name); });

// Excel's cell holds 32,767 characters, counted in UTF-16 code units: a longer
// value is cut at the last whole character that fits, and each cut cell is
// named on standard error. Values within the limit stay whole however many
// bytes they take.
TEST_F(WorkbookTest, LongValuesAreCutAtACharacterBoundaryAndNamed) {
  const std::string kanji = "\xE6\x9D\xB1", outside_bmp = "\xF0\xA0\xAE\xB7";  // 東, 𠮷 (two code units)
  auto repeat = [](const std::string& s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n; ++i) r += s;
    return r;
  };
  std::vector<std::vector<std::string>> rows(3, std::vector<std::string>(13, "x"));
  rows[0][0] = std::string(40000, 'a');
  rows[1][4] = repeat(kanji, 20000);
  rows[2][1] = repeat(outside_bmp, 16384);  // 32,768 units: the last character does not fit whole
  std::string csv = "\xEF\xBB\xBF" + Cp932ToUtf8(ResultFile::HeaderLine()) + "\r\n";
  for (const auto& row : rows) {
    for (const auto& value : row) csv += "\"" + value + "\",";
    csv += "\r\n";
  }
  WriteBytes(dir_ / "long.csv", csv);

  const auto result = Export("'" + (dir_ / "long.csv").string() + "'");
  ASSERT_EQ(result.exit_code, 0) << Errors();
  EXPECT_EQ(Errors(),
            "korvel-cli export: row 2, column 1 (名称): 40000 characters cut to 32767 (a cell holds at most 32767)\n"
            "korvel-cli export: row 4, column 2 (名称かな): 32768 characters cut to 32766 (a cell holds at most 32767)\n");
  const std::vector<std::string> sheet = ReadBack(dir_ / "long.xlsx");
  ASSERT_EQ(sheet.size(), 12u);
  rows[0][0].resize(32767);
  rows[2][1] = repeat(outside_bmp, 16383);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string expected = "row";
    for (const auto& value : rows[r]) expected += "\t" + value;
    EXPECT_EQ(sheet[9 + r], expected) << r;
  }
}

// More rows than a sheet holds (1,048,576 with the header): refused before a
// workbook is begun, with the count, and nothing left behind.
TEST_F(WorkbookTest, MoreRowsThanASheetHoldsIsRefused) {
  std::string row;
  for (int i = 0; i < 13; ++i) row += "\"\",";
  row += "\r\n";
  std::string csv = ResultFile::HeaderLine() + "\r\n";
  csv.reserve(csv.size() + row.size() * 1048576);
  for (int i = 0; i < 1048576; ++i) csv += row;
  WriteBytes(dir_ / "big.csv", csv);
  const auto result = Export("'" + (dir_ / "big.csv").string() + "'");
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(Errors(), "korvel-cli export: the result has 1048576 rows, more than the 1048575 a workbook sheet holds "
                      "below its header; no workbook was written\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "big.xlsx"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "big.xlsx.partial"));
}

// A workbook that cannot be created is said once, in our words, before any
// row is written: no message of the workbook library before ours.
TEST_F(WorkbookTest, AWorkbookThatCannotBeWrittenIsSaidOnce) {
  WriteResultFile(dir_ / "r.csv", CsvEncoding::Cp932);
  const auto out = dir_ / "no such folder" / "w.xlsx";
  const auto result = Export("'" + (dir_ / "r.csv").string() + "' --out '" + out.string() + "'");
  EXPECT_EQ(result.exit_code, 4);
  EXPECT_EQ(Errors(), "korvel-cli export: cannot write " + out.string() + ": No such file or directory\n");
}

// The --out file's extension chooses what is written; a type the export does
// not write is refused before anything is read or written, never an Excel
// workbook under another name.
TEST_F(WorkbookTest, WritesOnlyTheTypesItNames) {
  WriteResultFile(dir_ / "r.csv", CsvEncoding::Cp932);
  const struct {
    const char* out;
    int exit_code;
  } cases[] = {{"y.xlsx", 0}, {"y.XLSX", 0}, {"y.kml", 0}, {"y.GeoJSON", 0}, {"y.pdf", 2},
               {"y.json", 2}, {"y.geojosn", 2}, {"y.csv", 2},  {"y", 2},         {"y.xlsx.bak", 2}};
  for (const auto& c : cases) {
    const auto out = dir_ / c.out;
    const auto result = Export("'" + (dir_ / "r.csv").string() + "' --out '" + out.string() + "'");
    EXPECT_EQ(result.exit_code, c.exit_code) << c.out << ": " << Errors();
    EXPECT_EQ(std::filesystem::exists(out), c.exit_code == 0) << c.out;
    if (c.exit_code == 0) continue;
    EXPECT_EQ(Errors(), "korvel-cli export: cannot write " + out.string() +
                            ": export writes a workbook (.xlsx) or a map (.kml, .geojson)\n");
    EXPECT_EQ(result.out, "") << c.out;
  }
}

TEST_F(WorkbookTest, NeverReplacesTheResultFile) {
  WriteResultFile(dir_ / "same.xlsx", CsvEncoding::Cp932);
  const std::string before = ReadBytes(dir_ / "same.xlsx");
  EXPECT_EQ(Export("'" + (dir_ / "same.xlsx").string() + "'").exit_code, 2);
  EXPECT_EQ(ReadBytes(dir_ / "same.xlsx"), before);
}

}  // namespace
}  // namespace korvel
