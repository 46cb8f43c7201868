/*
 * Writes result files into scratch folders and checks them from outside: by raw bytes, through
 * Python's csv module, and through the errors returned for paths that cannot be opened. Values go
 * in as UTF-8 and, with no encoding given to Open, come out as cp932. The calls run Open,
 * AppendRow, Close, and std::nullopt means success. The formula guard is tested on formatted text
 * alone, without a file.
 */
#include "harvest/result_file.h"

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "harvest_test_support.h"

namespace korvel {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;
using testing::WriteBytes;

// "名称","名称かな",...,"ページURL" in cp932.
const std::string kHeaderBytes =
    "\"\x96\xBC\x8F\xCC\",\"\x96\xBC\x8F\xCC\x82\xA9\x82\xC8\",\"\x8B\xC6\x8E\xED\",\"\x97X\x95\xD6\x94\xD4"
    "\x8D\x86\",\"\x8FZ\x8F\x8A\",\"\x93" "d\x98" "b\x94\xD4\x8D\x86\",\"\x8D\xC5\x8A\xF1\x89w\",\"\x8B\x97"
    "\x97\xA3\",\"\x95W\x8D\x82\",\"\x88\xDC\x93x\x81i\x90\xA2\x8A" "E\x91\xAA\x92n\x8Cn\x81j\",\"\x8Co\x93x"
    "\x81i\x90\xA2\x8A" "E\x91\xAA\x92n\x8Cn\x81j\",\"\x83}\x83" "b\x83v\x83R\x81[\x83h\",\"\x83y\x81[\x83WURL\"";

TEST(ResultFileTest, OpenEmptiesTheFileAndWritesTheHeader) {
  ScratchDir dir;
  const auto path = dir / "out.csv";
  // Longer leftovers or an append instead of a truncation would show in the exact comparison
  // below.
  WriteBytes(path, "old content that must go\r\n");
  ResultFile file;
  ASSERT_EQ(file.Open(path), std::nullopt);
  ASSERT_EQ(file.Close(), std::nullopt);
  // Checks the literal itself: a hex escape takes in every hex digit after it, so the string is
  // split wherever a letter such as "d" or "E" follows a byte.
  ASSERT_EQ(kHeaderBytes.size(), 145u);
  EXPECT_EQ(ReadBytes(path), kHeaderBytes + "\r\n");
}

TEST(ResultFileTest, RowsAreQuotedWithATrailingCommaAndReachTheFileAtOnce) {
  ScratchDir dir;
  const auto path = dir / "out.csv";
  ResultFile file;
  ASSERT_EQ(file.Open(path), std::nullopt);
  // Only the first and last of the 13 columns are set; the rest stay empty strings and must still
  // be written as "" to keep the columns in place.
  ResultRow row;
  row[0] = "北斗";
  row[12] = "https://example.jp/spot/1/";
  ASSERT_EQ(file.AppendRow(row), std::nullopt);
  // Visible before Close: a killed process keeps every counted row.
  EXPECT_EQ(ReadBytes(path), kHeaderBytes + "\r\n\"\x96k\x93l\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\","
                                            "\"\",\"https://example.jp/spot/1/\",\r\n");
  EXPECT_EQ(file.Close(), std::nullopt);
}

// An independent reader gets back exactly the values: 13 plus the empty 14th.
TEST(ResultFileTest, PythonCsvReadsQuotesAndCommasBack) {
  ScratchDir dir;
  const auto path = dir / "out.csv";
  ResultFile file;
  ASSERT_EQ(file.Open(path), std::nullopt);
  ResultRow row;
  for (size_t i = 0; i < row.size(); ++i) row[i] = "v" + std::to_string(i + 1);
  row[0] = "北斗 \"本店\"";
  row[4] = "a,b";
  // A lone quote is the tightest case: doubled and enclosed, it becomes four quotes in the file.
  row[5] = "\"";
  ASSERT_EQ(file.AppendRow(row), std::nullopt);
  ASSERT_EQ(file.Close(), std::nullopt);

  // newline='' leaves line endings to the csv module, and ASCII-only JSON keeps the comparison
  // independent of the locale's encoding.
  const std::string script =
      "import csv, json, sys\n"
      "with open(sys.argv[1], encoding='cp932', newline='') as f:\n"
      "    rows = list(csv.reader(f))\n"
      "sys.stdout.buffer.write(json.dumps(rows, ensure_ascii=True).encode())\n";
  WriteBytes(dir / "read.py", script);
  const std::string command = "python3 '" + (dir / "read.py").string() + "' '" + path.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  // Drains the pipe until fread returns 0; pclose then waits for Python and gives its exit status,
  // so a script error fails the test.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  ASSERT_EQ(::pclose(pipe), 0);

  const std::string header =
      "[\"\\u540d\\u79f0\", \"\\u540d\\u79f0\\u304b\\u306a\", \"\\u696d\\u7a2e\", \"\\u90f5\\u4fbf\\u756a"
      "\\u53f7\", \"\\u4f4f\\u6240\", \"\\u96fb\\u8a71\\u756a\\u53f7\", \"\\u6700\\u5bc4\\u99c5\", \"\\u8ddd"
      "\\u96e2\", \"\\u6a19\\u9ad8\", \"\\u7def\\u5ea6\\uff08\\u4e16\\u754c\\u6e2c\\u5730\\u7cfb\\uff09\", "
      "\"\\u7d4c\\u5ea6\\uff08\\u4e16\\u754c\\u6e2c\\u5730\\u7cfb\\uff09\", \"\\u30de\\u30c3\\u30d7\\u30b3"
      "\\u30fc\\u30c9\", \"\\u30da\\u30fc\\u30b8URL\"]";
  const std::string values =
      "[\"\\u5317\\u6597 \\\"\\u672c\\u5e97\\\"\", \"v2\", \"v3\", \"v4\", \"a,b\", \"\\\"\", \"v7\", \"v8\", "
      "\"v9\", \"v10\", \"v11\", \"v12\", \"v13\", \"\"]";
  // The header line has no trailing comma and parses to 13 fields, while the row parses to 14.
  EXPECT_EQ(output, "[" + header + ", " + values + "]");
}

// The guard against formula injection: a value a spreadsheet would evaluate
// gets a leading apostrophe; every other value, and the format around it, stays.
TEST(ResultFileTest, TheFormulaGuardMarksOnlyValuesASpreadsheetWouldEvaluate) {
  struct Case {
    std::string value, cell;
  };
  const Case cases[] = {
      {"=1+2", "\"'=1+2\","},
      {"+81-3-1234", "\"'+81-3-1234\","},
      {"-5", "\"'-5\","},
      {"@SUM(A1)", "\"'@SUM(A1)\","},
      {"\tx", "\"'\tx\","},
      {"\rx", "\"'\rx\","},
      {"=HYPERLINK(\"h\")", "\"'=HYPERLINK(\"\"h\"\")\","},
      {"a=1", "\"a=1\","},
      {" =1", "\" =1\","},
      {"'=1", "\"'=1\","},
      {"−1", "\"\x81\x7C" "1\","},  // a full-width minus is no formula
      {"", "\"\","},
  };
  for (const auto& c : cases) {
    ResultRow row;
    // The same value fills every column, so the guard is checked in each one and the expected line
    // is the cell repeated 13 times.
    row.fill(c.value);
    // Edits the row in place, so it has to come before FormatRow, which adds the enclosing quotes
    // and doubles inner ones. Only the first character counts: "a=1" and " =1" pass unchanged.
    GuardFormulas(row);
    std::string expected;
    for (size_t i = 0; i < row.size(); ++i) expected += c.cell;
    EXPECT_EQ(ResultFile::FormatRow(row), expected + "\r\n") << c.value;
  }
}

TEST(ResultFileTest, FailuresAreReported) {
  ScratchDir dir;
  ResultFile missing_folder;
  // Open does not create missing parent folders. After the failure the object stays closed, and
  // AppendRow returns an error.
  EXPECT_NE(missing_folder.Open(dir / "no" / "such" / "out.csv"), std::nullopt);
  EXPECT_FALSE(missing_folder.IsOpen());
  EXPECT_NE(missing_folder.AppendRow(ResultRow{}), std::nullopt);

  ResultFile full_disk;
  // This device exists on Linux but not on every platform, hence the check. Open already refuses
  // it as not a regular file, so no row is written.
  if (std::filesystem::exists("/dev/full")) {
    const auto err = full_disk.Open("/dev/full");
    ASSERT_NE(err, std::nullopt);
    EXPECT_EQ(err->kind, platform::FileFailureKind::NotRegular);
  }
}

}  // namespace
}  // namespace korvel
