// Whole runs against the demo site while it fails some of its answers, and
// against a disk that fills: no row lost, no row broken.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "common/download.h"
#include "folder_files.h"
#include "harvest/harvest_test_support.h"
#include "local_site.h"
#include "tests/faults/fault_test_support.h"

namespace korvel {
namespace {

using korvel::testing::CompleteRows;
using korvel::testing::DemoRunInputs;
using korvel::testing::DemoSite;
using korvel::testing::DemoWorkList;
using korvel::testing::FileNames;
using korvel::testing::ReadBytes;
using korvel::testing::RecordingHost;
using korvel::testing::RunToEnd;
using korvel::testing::ScratchDir;
using korvel::testing::ShippedDb;

struct Harvest {
  RunReport report;
  std::string csv;  // the site root replaced by "ROOT/"
};

Harvest HarvestFrom(const DemoSite& site, const std::filesystem::path& dir) {
  RecordingHost host(DemoWorkList());
  Harvest h;
  RunInputs inputs = DemoRunInputs(site.Root(), dir);
  inputs.download_limits.stall_timeout_s = 1;
  h.report = RunToEnd(host, inputs);
  EXPECT_EQ(host.ends, 1);
  h.csv = ReadBytes(dir / "out.csv");
  for (size_t at; (at = h.csv.find(site.Root())) != std::string::npos;) h.csv.replace(at, site.Root().size(), "ROOT/");
  return h;
}

struct FaultCase {
  const char* name;
  demo::FailKind kind;
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class RunFaultTest : public ::testing::TestWithParam<FaultCase> {
 protected:
  ScratchDir dir_;
};

// One request in twenty fails; with retries the file is the fault-free one.
TEST_P(RunFaultTest, NoRowIsLostOrBroken) {
  demo::ServerOptions options;
  options.seed = 1;  // the seed shapes the site too: both runs use it
  const Harvest clean = HarvestFrom(DemoSite(options), dir_.path());
  ASSERT_GT(clean.report.rows_written, 10);

  options.fail_rate = 0.05;
  options.fail_kind = GetParam().kind;
  options.stall_ms = 1500;
  const Harvest faulty = HarvestFrom(DemoSite(options), dir_.path());

  EXPECT_FALSE(faulty.report.run_error) << faulty.report.run_error->detail;
  EXPECT_FALSE(faulty.report.file_error.has_value());
  // curl itself tries a request again whose kept-alive connection was reset
  // before any answer, so a reset need not cost the run a request of its own.
  if (GetParam().kind != demo::FailKind::Reset) {
    EXPECT_GT(faulty.report.requests, clean.report.requests) << "no request failed";
  }
  EXPECT_EQ(faulty.report.failed_pages, 0);
  EXPECT_EQ(faulty.report.rows_written, clean.report.rows_written);
  EXPECT_TRUE(faulty.csv == clean.csv) << "the result files differ";
  EXPECT_EQ(CompleteRows(faulty.csv), clean.report.rows_written);
  // Nothing beside the result: retried pages leave no file behind, a whole run no journal.
  EXPECT_EQ(FileNames(dir_.path()), std::vector<std::string>{"out.csv"});
}

INSTANTIATE_TEST_SUITE_P(Kinds, RunFaultTest,
                         ::testing::Values(FaultCase{"Status503", demo::FailKind::Status503},
                                           FaultCase{"Status429", demo::FailKind::Status429},
                                           FaultCase{"Status500", demo::FailKind::Status500},
                                           FaultCase{"Reset", demo::FailKind::Reset},
                                           FaultCase{"Truncate", demo::FailKind::Truncate},
                                           FaultCase{"Stall", demo::FailKind::Stall}),
                         [](const auto& info) { return std::string(info.param.name); });

// korvel-cli harvest against the demo site with a result file that cannot grow.
class DiskFullTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_ / "prog" / "db");
    std::filesystem::copy_file(std::string(KORVEL_BIN_DIR) + "/korvel-cli", dir_ / "prog" / "korvel-cli");
  }
  // Runs the harvest of all Tokyo's ramen shops under the shell prefix given.
  int Harvest(const std::string& prefix, const std::string& out) {
    const std::string command = prefix + " exec '" + (dir_ / "prog" / "korvel-cli").string() +
                                "' harvest --prefs 13 --kind ramen --pause 0 --db '" + ShippedDb() + "' --site " +
                                site_.Root() + " --out '" + out + "' >'" + (dir_ / "stdout.txt").string() + "' 2>&1";
    const int status = std::system(("sh -c \"" + command + "\"").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Output() { return ReadBytes(dir_ / "stdout.txt"); }

  ScratchDir dir_;
  DemoSite site_;
};

TEST_F(DiskFullTest, AFullDeviceEndsTheRunAtOnceWithTheFileError) {
  EXPECT_EQ(Harvest("", "/dev/full"), 4) << Output();
  EXPECT_NE(Output().find("the result file could not be written"), std::string::npos) << Output();
}

// The file may grow to 32 KiB (pages fit, the rows of the run do not): the
// run stops at the first failed write and the file ends with a complete row.
TEST_F(DiskFullTest, AFileThatCannotGrowKeepsCompleteRowsOnly) {
  const auto out = dir_ / "out.csv";
  EXPECT_EQ(Harvest("trap '' XFSZ; ulimit -f 64;", out.string()), 4) << Output();
  EXPECT_NE(Output().find("the result file could not be written"), std::string::npos) << Output();
  const std::string csv = ReadBytes(out);
  EXPECT_GT(CompleteRows(csv), 10);
  EXPECT_LE(csv.size(), 32u * 1024);
  EXPECT_EQ(FileNames(dir_.path()), (std::vector<std::string>{"out.csv", "out.csv.krvjob", "prog", "stdout.txt"}));
}

}  // namespace
}  // namespace korvel
