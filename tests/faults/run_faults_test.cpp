// Whole runs against the demo site while it fails some of its answers, and
// against a disk that fills: no row lost, no row broken.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>

#include "common/download.h"
#include "demo/demo_server.h"
#include "demo/site_data.h"
#include "harvest/harvest_test_support.h"
#include "tests/faults/fault_test_support.h"

namespace korvel {
namespace {

using korvel::testing::CompleteRows;
using korvel::testing::CountingHost;
using korvel::testing::DemoRunInputs;
using korvel::testing::DemoWorkList;
using korvel::testing::ReadBytes;
using korvel::testing::RunToEnd;
using korvel::testing::ScratchDir;

std::string ShippedDb() { return std::string(KORVEL_BIN_DIR) + "/db/krv_data.db"; }

class Demo {
 public:
  explicit Demo(demo::ServerOptions options) {
    std::string error;
    auto data = demo::LoadSiteData(ShippedDb(), &error);
    if (!data) throw std::runtime_error(error);
    server_ = std::make_unique<demo::DemoServer>(std::move(*data), std::move(options));
    port_ = server_->Start(0, &error);
    if (port_ < 0) throw std::runtime_error(error);
  }
  std::string Root() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

 private:
  std::unique_ptr<demo::DemoServer> server_;
  int port_ = -1;
};

struct Harvest {
  RunReport report;
  std::string csv;  // the site root replaced by "ROOT/"
};

Harvest HarvestFrom(const Demo& site, const std::filesystem::path& dir) {
  CountingHost host(DemoWorkList());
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
  const Harvest clean = HarvestFrom(Demo(options), dir_.path());
  ASSERT_GT(clean.report.rows_written, 10);

  options.fail_rate = 0.05;
  options.fail_kind = GetParam().kind;
  options.stall_ms = 1500;
  const Harvest faulty = HarvestFrom(Demo(options), dir_.path());

  EXPECT_FALSE(faulty.report.run_error) << *faulty.report.run_error;
  EXPECT_FALSE(faulty.report.file_error) << *faulty.report.file_error;
  // curl itself tries a request again whose kept-alive connection was reset
  // before any answer, so a reset need not cost the run a request of its own.
  if (GetParam().kind != demo::FailKind::Reset) {
    EXPECT_GT(faulty.report.requests, clean.report.requests) << "no request failed";
  }
  EXPECT_EQ(faulty.report.failed_pages, 0);
  EXPECT_EQ(faulty.report.rows_written, clean.report.rows_written);
  EXPECT_TRUE(faulty.csv == clean.csv) << "the result files differ";
  EXPECT_EQ(CompleteRows(faulty.csv), clean.report.rows_written);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "tmp.dat"));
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
  Demo site_{{}};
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
  EXPECT_FALSE(std::filesystem::exists(dir_ / "prog" / "db" / "tmp.dat"));
}

}  // namespace
}  // namespace korvel
