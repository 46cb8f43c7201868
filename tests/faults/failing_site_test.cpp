// korvel-cli harvest against sites that fail for good, and into a folder that
// cannot be written: each ends with its own outcome, exit code and message.
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <filesystem>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "harvest/harvest_test_support.h"
#include "local_site.h"

namespace korvel {
namespace {

using testing::CommandResult;
using testing::Lines;
using testing::LocalServer;
using testing::ReadBytes;
using testing::RunCommand;
using testing::ScratchDir;

// A site on 127.0.0.1 that answers every request with one status.
class StatusSite {
 public:
  explicit StatusSite(int status) {
    server_.routes().Get(".*", [status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content("<html>busy</html>", "text/html");
    });
    server_.Start();
  }
  std::string Root() const { return server_.Root(); }

 private:
  LocalServer server_;  // last: stops before the state its handlers use
};

struct FailingCase {
  const char* name;
  std::string root;
  std::string out;
  int exit_code;
  std::string outcome;  // the summary's outcome line
  std::string message;  // a part of standard error
  int failed_lines;     // lines of the --failed file
};

class FailingSiteTest : public ::testing::Test {
 protected:
  CommandResult Harvest(const FailingCase& c) {
    // Two municipalities of one prefecture share its category page: it fails
    // once for each, and is listed once.
    return RunCommand("'" + std::string(KORVEL_BIN_DIR) + "/korvel-cli' harvest --pause 0 --site " + c.root +
                      " --out '" + c.out + "' --failed '" + (dir_ / "failed.txt").string() +
                      "' --pref 13 --city 千代田区 --city 中央区 --kind ramen 2>'" + (dir_ / "err.txt").string() + "'");
  }

  // A folder this process cannot create files in: root writes into any folder
  // whatever its mode, but not into sysfs.
  std::string UnwritableFolder() {
    if (::geteuid() == 0) return "/sys";
    const auto folder = dir_ / "read-only";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0555);
    return folder.string();
  }

  ScratchDir dir_;
};

TEST_F(FailingSiteTest, EachFailureEndsWithItsOwnOutcomeAndMessage) {
  StatusSite every_500(500);
  StatusSite every_429(429);
  testing::FixtureSite fine;
  const std::string closed = "http://127.0.0.1:" + std::to_string(testing::UnusedPort()) + "/";
  const std::string out = (dir_ / "out.csv").string();
  const FailingCase cases[] = {
      {"every page 500", every_500.Root(), out, 5, "outcome: failed pages",
       "1 page failed for good and no row was written; the first: " + every_500.Root() +
           "phonebook/ramen/13/ (HTTP 500)",
       1},
      {"429 without end", every_429.Root(), out, 5, "outcome: failed pages",
       "the first: " + every_429.Root() + "phonebook/ramen/13/ (HTTP 429)", 1},
      {"closed port", closed, out, 3, "outcome: site unreachable",
       "the site could not be reached at " + closed + "phonebook/ramen/13/ (connection refused", 0},
      {"folder not writable", fine.Root(), UnwritableFolder() + "/out.csv", 4,
       "outcome: the result file could not be written", "the result file could not be written", 0},
  };
  for (const FailingCase& c : cases) {
    std::filesystem::remove(dir_ / "out.csv");
    std::filesystem::remove(dir_ / "out.csv.krvjob");
    const CommandResult r = Harvest(c);
    const std::string errors = ReadBytes(dir_ / "err.txt");
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.out << errors;
    EXPECT_NE(r.out.find(c.outcome + "\n"), std::string::npos) << c.name << "\n" << r.out;
    EXPECT_NE(errors.find(c.message), std::string::npos) << c.name << "\n" << errors;
    EXPECT_EQ(Lines(ReadBytes(dir_ / "failed.txt")).size(), static_cast<size_t>(c.failed_lines)) << c.name;
    // The summary is standard output's alone.
    EXPECT_EQ(errors.find("outcome:"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace korvel
