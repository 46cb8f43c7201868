// The korvel-demo-site program, and korvel-cli harvesting from the demo site.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "child_process.h"
#include "demo_test_support.h"

namespace korvel::testing {
namespace {

// A child program with its standard output on a pipe.
class Child : public ChildProcess {
 public:
  // With its output on a pipe, a test can read the port the site prints; the tests that need only
  // the exit status just call Wait.
  explicit Child(std::vector<std::string> args) : ChildProcess(std::move(args), ChildOutput::Pipe()) {}
};

const std::string kDemoSite = std::string(KORVEL_BIN_DIR) + "/korvel-demo-site";
const std::string kCli = std::string(KORVEL_BIN_DIR) + "/korvel-cli";

// Port 0 lets the system pick a free port, so parallel runs do not collide and the number is known
// only from the program's first line, which has to be read before the client can connect.
TEST(DemoProgramTest, PrintsTheChosenPortFirstAndServesUntilTerminated) {
  Child site({kDemoSite, "--port", "0", "--db", ShippedDb()});
  const std::string first = site.ReadLine();
  ASSERT_FALSE(first.empty());
  const int port = std::stoi(first);
  httplib::Client client("127.0.0.1", port);
  auto res = client.Get("/phonebook/");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Exit status 0 shows that the program handles SIGTERM and ends by itself; the signal's default
  // action would kill it instead.
  site.Signal(SIGTERM);
  EXPECT_EQ(site.Wait(), 0);
}

// The exit status tells the two failures apart: 2 for an option value that is refused, 1 for
// well-formed options whose database cannot be found.
TEST(DemoProgramTest, RejectsBadOptionsAndAMissingDatabase) {
  EXPECT_EQ(Child({kDemoSite, "--fail-kind", "explode"}).Wait(), 2);
  EXPECT_EQ(Child({kDemoSite, "--fail-rate", "1.5"}).Wait(), 2);
  EXPECT_EQ(Child({kDemoSite, "--port", "0", "--db", "/nonexistent/krv_data.db"}).Wait(), 1);
}

// Values of a result file row: "v1","v2",...,"v13",
std::vector<std::string> CsvValues(const std::string& row) {
  std::vector<std::string> values;
  size_t at = 0;
  while (at < row.size() && row[at] == '"') {
    // Searching from at + 1 skips the opening quote and still finds an empty value. In "a","b",
    // the first pass has at 0 and end 2, takes a and moves to 4; the second ends at 8, the row's
    // size.
    const size_t end = row.find("\",", at + 1);
    if (end == std::string::npos) break;
    values.push_back(row.substr(at + 1, end - at - 1));
    at = end + 2;
  }
  return values;
}

TEST(DemoProgramTest, CliListingReachesFullRows) {
  DemoSite site;
  const int city = site.data().FindCity("13104"), kind = site.data().FindKind("izakaya");
  const int count = site.model().Count(city, kind);
  ASSERT_GT(count, 0);
  const auto out = std::filesystem::temp_directory_path() / ("korvel-demo-listing-" + std::to_string(getpid()) + ".csv");
  EXPECT_EQ(Child({kCli, "listing", "13104", "izakaya", "--out", out.string(), "--site", site.Root(), "--pause", "0"}).Wait(), 0);

  std::ifstream in(out, std::ios::binary);
  const std::string csv{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The file goes before the first assertion on its rows, since a failing ASSERT leaves the test
  // at once and would leave the file behind.
  std::filesystem::remove(out);
  std::vector<std::string> rows;
  for (size_t start = 0, end; (end = csv.find("\r\n", start)) != std::string::npos; start = end + 2)
    rows.push_back(csv.substr(start, end - start));
  // One header row, then the businesses of the first listing page only, so a pair with more
  // entries than a page holds still gives one page of rows.
  ASSERT_EQ(int(rows.size()), 1 + std::min(count, demo::SiteModel::kEntriesPerPage));
  for (size_t i = 1; i < rows.size(); ++i) {
    const std::vector<std::string> values = CsvValues(rows[i]);
    ASSERT_EQ(values.size(), 13u) << rows[i];
    for (size_t col = 0; col < 13; ++col) EXPECT_FALSE(values[col].empty()) << "row " << i << " column " << col + 1;
  }
}

}  // namespace
}  // namespace korvel::testing
