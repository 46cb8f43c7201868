// korvel-cli detail, listing and harvest against a local site. Each test runs its own
// copy of the program, so what its folder holds is its own.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "common/encoding.h"
#include "harvest/result_file.h"
#include "refdb/refdb.h"
#include "refdb/statements.h"
#include "folder_files.h"
#include "harvest_test_support.h"

namespace korvel {
namespace {

using testing::FileNames;
using testing::Framed;
using testing::ReadBytes;
using testing::CommandResult;
using testing::RunCommand;
using testing::ScratchDir;
using testing::TestSite;

class HarvestCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "prog" / "db");
    std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/korvel-cli", program_);
    // listing reads its codes against the reference database, as a harvest does.
    std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/db/krv_data.db", dir_ / "prog" / "db" / "krv_data.db");
  }

  CommandResult Run(const std::string& args) {
    return RunCommand("'" + program_.string() + "' " + args + " 2>'" + (dir_ / "err.txt").string() + "'");
  }
  std::string Errors() { return ReadBytes(dir_ / "err.txt"); }
  // 千代田区's ramen: a count of 2, a listing of two entries and their detail pages.
  void ServeTwoBusinesses() {
    site_.SetPage("/phonebook/ramen/13/",
                  Framed("<ul>\n<li class=\"list-3\"><a href=\"/phonebook/ramen/13101/\">千代田区（2）</a></li>\n</ul>\n" + testing::kListEnd));
    site_.SetPage("/phonebook/ramen/13101/1.html",
                  Framed("<table>\n<tr>\n<td class=\"table-num-bg\">1</td>\n<td>\n<a href=\"/spot/1/\">one</a>\n</td>\n"
                         "</tr>\n<tr>\n<td class=\"table-num-bg\">2</td>\n<td>\n<a href=\"/spot/2/\">two</a>\n</td>\n"
                         "</tr>\n</table>\n<form>\n"));
    site_.SetPage("/spot/1/", testing::WholeDetailPage("one"));
    site_.SetPage("/spot/2/", testing::WholeDetailPage("two"));
  }
  std::string Site() { return " --site " + site_.Root() + " --pause 0"; }
  std::string Out() { return " --out '" + (dir_ / "out.csv").string() + "'"; }
  // A folder this process cannot create files in: root writes into any folder
  // whatever its mode, but not into sysfs.
  std::string UnwritableFolder() {
    if (::geteuid() == 0) return "/sys";
    const auto folder = dir_ / "read-only";
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    return folder.string();
  }

  ScratchDir dir_;
  TestSite site_;
  std::filesystem::path program_ = dir_ / "prog" / "korvel-cli";
};

// The fixture's row in cp932, ending with the page address.
const std::string kFixtureRowBeforeAddress =
    "\"Caf? \x96k\x93l \x96{\x93X\",\"\x82\xA9\x82\xD3\x82\xA5 \x82\xD9\x82\xAD\x82\xC6 \x82\xD9\x82\xF1\x82\xC4"
    "\x82\xF1\",\"\x83\x89\x81[\x83\x81\x83\x93\x81" "A\x82\xC2\x82\xAF\x96\xCB\x81" "A\x92\x86\x89\xD8\x97\xBF"
    "\x97\x9D\",\"\x81\xA7" "100-0005\",\"\x93\x8C\x8B\x9E\x93s\x90\xE7\x91\xE3\x93" "c\x8B\xE6\x8A\xDB\x82\xCC"
    "\x93\xE0" "1-9-1(\x8A\xDB\x82\xCC\x93\xE0\x83r\x83\x8B \x82" "a1\x82" "e)\",\"03-1234-5678\",\"\x93\x8C\x8B"
    "\x9E\x89w\x81" "A\x91\xE5\x8E\xE8\x92\xAC\x89w\",\"\x93\x8C\x8B\x9E\x89w\x82\xA9\x82\xE7\x92\xBC\x90\xFC\x8B"
    "\x97\x97\xA3\x82\xC5" "240m\",\"\x8A" "C\x94\xB2" "3m\",\"35.6812360\",\"139.7671250\",\"1 234 567*89\",";

TEST_F(HarvestCliTest, DetailWritesTheHeaderAndTheRow) {
  site_.SetPage("/spot/13101-0042/", ReadBytes(std::string(KORVEL_TEST_DATA) + "/detail_page.html"));
  const auto result = Run("detail spot/13101-0042/" + Out() + Site());
  EXPECT_EQ(result.exit_code, 0) << Errors();
  EXPECT_EQ(ReadBytes(dir_ / "out.csv"), ResultFile::HeaderLine() + "\r\n" + kFixtureRowBeforeAddress + "\"" +
                                             site_.Root() + "spot/13101-0042/\",\r\n");
  EXPECT_EQ(FileNames(dir_.path()), (std::vector<std::string>{"err.txt", "out.csv", "prog"}));
  EXPECT_EQ(FileNames(dir_ / "prog" / "db"), std::vector<std::string>{"krv_data.db"});
}

struct CliCase {
  const char* name;
  std::string args;  // after the command name
  int exit_code;
  friend void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }
};

class HarvestCliExitTest : public HarvestCliTest, public ::testing::WithParamInterface<CliCase> {};

TEST_P(HarvestCliExitTest, ExitCodeAndOneLineReason) {
  site_.SetPage("/spot/empty/", "");
  // Sushi in Tokyo, but none in 13101.
  site_.SetPage("/phonebook/sushi/13/",
                Framed("<ul>\n<li class=\"list-3\"><a href=\"/phonebook/sushi/13102/\">中央区（3）</a></li>\n</ul>\n" + testing::kListEnd));
  std::string args = GetParam().args;
  for (size_t p; (p = args.find("$SITE")) != std::string::npos;) args.replace(p, 5, Site());
  for (size_t p; (p = args.find("$OUT")) != std::string::npos;) args.replace(p, 4, Out());
  const auto result = Run(args);
  EXPECT_EQ(result.exit_code, GetParam().exit_code);
  const std::string errors = Errors();
  EXPECT_FALSE(errors.empty());
  if (GetParam().exit_code == 1) {
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
  }
}

const CliCase kCliCases[] = {
    // An empty answer is no page: tried again, then a page that failed for good, as in a harvest.
    {"EmptyPageFailsForGood", "detail spot/empty/ $OUT $SITE", 5},
    {"UnreachableSite", "detail spot/1/ $OUT --site http://127.0.0.1:1/ --pause 0", 3},
    {"MissingOut", "detail spot/1/ $SITE", 2},
    {"LeadingSlashInLink", "detail /spot/1/ $OUT $SITE", 2},
    {"BadSiteRoot", "detail spot/1/ $OUT --site http://127.0.0.1:1", 2},
    {"NegativePause", "detail spot/1/ $OUT --pause -5", 2},
    {"ListingCityIdNotDigits", "listing 13a01 ramen $OUT $SITE", 2},
    {"ListingCatCodeWithSlash", "listing 13101 ramen/../x $OUT $SITE", 2},
    // A category page that is not there is a page failed for good, as in a harvest.
    {"ListingCategoryPageMissing", "listing 13101 ramen $OUT $SITE", 5},
    {"ListingCountZero", "listing 13101 sushi $OUT $SITE", 1},
};

INSTANTIATE_TEST_SUITE_P(Commands, HarvestCliExitTest, ::testing::ValuesIn(kCliCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged, cut-short, foreign or random reference database: every command
// that reads it says so naming the file and exits 2, never an abort and never
// the statement that met it; no result file.
TEST_F(HarvestCliTest, ADamagedDatabaseIsAUsageErrorNamingTheFile) {
  const std::string shipped = ReadBytes(std::string(KORVEL_BIN_DIR) + "/db/krv_data.db");
  ASSERT_GT(shipped.size(), 4096u);
  std::string random(4096, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::pair<const char*, std::string> databases[] = {
      {"garbage", "not a database file\n"},
      {"cut short", shipped.substr(0, shipped.size() / 3)},
      {"random", random},
      {"foreign", ""},  // SQLite reads an empty file as a database without tables
  };
  const auto db = dir_ / "damaged.db";
  const std::string commands[] = {"harvest --prefs 13 --kind ramen" + Out() + Site(),
                                  "counts --prefs 13 --kind ramen" + Site(), "list prefectures", "list cities 13",
                                  "list categories"};
  for (const auto& [name, bytes] : databases) {
    testing::WriteBytes(db, bytes);
    for (const std::string& command : commands) {
      const auto result = Run(command + " --db '" + db.string() + "'");
      const std::string what = std::string(name) + ", " + command + ": " + Errors();
      EXPECT_EQ(result.exit_code, 2) << what;
      EXPECT_NE(Errors().find(db.string() + " cannot be read"), std::string::npos) << what;
      EXPECT_EQ(Errors().find("terminate"), std::string::npos) << what;
      EXPECT_EQ(Errors().find("SELECT"), std::string::npos) << what;
      EXPECT_EQ(ReadBytes(db), bytes) << what;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ / "out.csv")) << name;
  }
}

// A sound database that another program holds locked is said to be locked,
// not damaged, once the wait for it is over.
TEST_F(HarvestCliTest, ALockedDatabaseIsSaidToBeLocked) {
  const auto db = dir_ / "locked.db";
  std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/db/krv_data.db", db);
  Database holder;
  ASSERT_TRUE(holder.SetUp(db));
  Execute(holder, "BEGIN EXCLUSIVE");
  for (const std::string& command : {"counts --prefs 13 --kind ramen" + Site(), std::string("list prefectures")}) {
    const auto result = Run(command + " --db '" + db.string() + "'");
    EXPECT_EQ(result.exit_code, 2) << command << ": " << Errors();
    EXPECT_NE(Errors().find(db.string() + " is locked by another program"), std::string::npos) << Errors();
    EXPECT_EQ(Errors().find("damaged"), std::string::npos) << Errors();
  }
  Execute(holder, "ROLLBACK");
}

// Every file a command cannot create is named with the system's reason, and
// nothing of it is left.
TEST_F(HarvestCliTest, AFileThatCannotBeWrittenIsNamedWithTheReason) {
  site_.SetPage("/phonebook/ramen/13/",
                Framed("<ul>\n<li class=\"list-3\"><a href=\"/phonebook/ramen/13101/\">千代田区（2）</a></li>\n</ul>\n" + testing::kListEnd));
  const auto csv = dir_ / "r.csv";
  {
    ResultFile file;
    ASSERT_FALSE(file.Open(csv, CsvEncoding::Cp932));
    ResultRow row;
    row[0] = "one";
    row[9] = "35.6812360";
    row[10] = "139.7671250";
    ASSERT_FALSE(file.AppendRow(row));
    ASSERT_FALSE(file.Close());
  }
  const std::string folder = UnwritableFolder();
  const std::string export_csv = "export '" + csv.string() + "' --out ";
  const std::string counts = "counts --prefs 13 --kind ramen" + Site();
  const std::pair<std::string, std::string> cases[] = {
      {"r.xlsx", export_csv},  {"r.kml", export_csv},           {"r.geojson", export_csv},
      {"c.svg", counts + " --chart "}, {"c.csv", counts + " --out "}};
  for (const auto& [file, command] : cases) {
    const std::string path = folder + "/" + file;
    const auto result = Run(command + "'" + path + "'");
    EXPECT_EQ(result.exit_code, 4) << file << ": " << Errors();
    EXPECT_NE(Errors().find("cannot write " + path + ": Permission denied\n"), std::string::npos) << Errors();
    EXPECT_FALSE(std::filesystem::exists(path)) << file;
    EXPECT_FALSE(std::filesystem::exists(path + ".partial")) << file;
  }
}

TEST_F(HarvestCliTest, ListingWalksAndWritesItsRows) {
  ServeTwoBusinesses();

  const auto result = Run("listing 13101 ramen" + Out() + Site());

  EXPECT_EQ(result.exit_code, 0) << Errors();
  EXPECT_EQ(result.out, "count: 2\napproximate: no\nentries reached: 2\nfailed downloads: 0\n");
  // The sample pages' address, position and map code; the other values empty.
  const std::string values = "\"\",\"\",\"\",\"" + Utf8ToCp932("町") +
                             "\",\"\",\"\",\"\",\"\",\"35.6\",\"139.7\",\"1 234 567*89\",";
  EXPECT_EQ(ReadBytes(dir_ / "out.csv"), ResultFile::HeaderLine() + "\r\n" + "\"one\"," + values + "\"" +
                                             site_.Root() + "spot/1/\",\r\n" + "\"two\"," + values + "\"" +
                                             site_.Root() + "spot/2/\",\r\n");
  EXPECT_EQ(FileNames(dir_.path()), (std::vector<std::string>{"err.txt", "out.csv", "prog"}));
  EXPECT_EQ(FileNames(dir_ / "prog" / "db"), std::vector<std::string>{"krv_data.db"});
}

// A harvest whose result file another program cuts short while a detail page
// is read: exit 4 naming the file, which is left as that program left it, and
// a summary that neither counts its rows nor offers a --resume that would be
// refused, but says how to start over.
TEST_F(HarvestCliTest, AHarvestWhoseFileIsCutShortSaysThatItCannotGoOn) {
  ServeTwoBusinesses();
  site_.OnRequest("/spot/2/", [this] { std::filesystem::resize_file(dir_ / "out.csv", 10); });

  const auto result = Run("harvest --pref 13 --city 千代田区 --kind ramen" + Out() + Site());

  EXPECT_EQ(result.exit_code, 4) << Errors();
  EXPECT_NE(Errors().find("out.csv was shortened by another program"), std::string::npos) << Errors();
  EXPECT_EQ(std::filesystem::file_size(dir_ / "out.csv"), 10u);
  EXPECT_NE(result.out.find("rows in the file: not known"), std::string::npos) << result.out;
  EXPECT_EQ(result.out.find("go on with --resume)"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("out.csv.krvjob cannot go on with --resume: "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("to start over"), std::string::npos) << result.out;
}

// Municipalities of two prefectures by code, in any order and either spelling
// of the option, make one work list by prefecture then code.
TEST_F(HarvestCliTest, CityCodesOfTwoPrefecturesMakeOneWorkList) {
  site_.SetPage("/phonebook/ramen/13/",
                Framed("<ul>\n<li class=\"list-3\"><a href=\"/phonebook/ramen/13101/\">千代田区（2）</a></li>\n</ul>\n" + testing::kListEnd));
  site_.SetPage("/phonebook/ramen/14/",
                Framed("<ul>\n<li class=\"list-3\"><a href=\"/phonebook/ramen/14101/\">鶴見区（5）</a></li>\n</ul>\n" + testing::kListEnd));

  const auto result = Run("counts --city-code 14101,13102 --city-code 13101 --kind ramen" + Site());

  ASSERT_EQ(result.exit_code, 0) << Errors();
  const std::size_t chiyoda = result.out.find("\n13101 "), chuo = result.out.find("\n13102 "),
                    tsurumi = result.out.find("\n14101 ");
  ASSERT_NE(tsurumi, std::string::npos) << result.out;
  EXPECT_LT(chiyoda, chuo) << result.out;
  EXPECT_LT(chuo, tsurumi) << result.out;
  const std::string tsurumi_row = result.out.substr(tsurumi + 1, result.out.find('\n', tsurumi + 1) - tsurumi - 1);
  EXPECT_NE(tsurumi_row.find("神奈川県横浜市鶴見区"), std::string::npos) << tsurumi_row;
  EXPECT_EQ(tsurumi_row.substr(tsurumi_row.size() - 8), " 5     5") << tsurumi_row;
}

}  // namespace
}  // namespace korvel
