// Pages that travel compressed are read as the same pages: a run against the
// demo site answering gzip writes the same bytes as one against it answering
// plain, and its pages did travel compressed.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "common/encoding.h"
#include "harvest/worker.h"
#include "harvest/harvest_test_support.h"
#include "local_site.h"
#include "run/run_test_support.h"

namespace korvel {
namespace {

using testing::ReadBytes;
using testing::ScratchDir;

RunReport RunInto(const testing::DemoSite& site, const std::filesystem::path& csv) {
  RunInputs in;
  in.csv_path = csv;
  in.site_root = site.Root();
  in.pause_ms = 0;
  in.retry_base_ms = RetryBaseMs();
  in.site_wait_base_ms = SiteWaitBaseMs();
  for (const char* kind : {"ramen", "cafe"})
    in.kinds.push_back({1, Utf8ToCp932(" 飲食"), Utf8ToCp932(std::string(" ") + kind), kind});
  RecordingHost host({"13101,東京都千代田区", "13102,東京都中央区"});
  HarvestWorker worker(host, std::move(in));
  worker.Start();
  worker.WaitFor();
  return host.report;
}

TEST(CompressedRunTest, AGzipAnsweringSiteGivesTheSameBytes) {
  ScratchDir scratch;
  testing::DemoSite plain;
  demo::ServerOptions compressing;
  compressing.compress = true;
  testing::DemoSite gzip(compressing);
  const RunReport plain_run = RunInto(plain, scratch / "plain.csv");
  const RunReport gzip_run = RunInto(gzip, scratch / "gzip.csv");
  ASSERT_EQ(plain_run.outcome, RunOutcome::Completed);
  ASSERT_EQ(gzip_run.outcome, RunOutcome::Completed);
  EXPECT_GT(gzip_run.rows_written, 10);
  EXPECT_EQ(gzip_run.requests, plain_run.requests);
  // A libcurl without zlib (the Windows build's) never asks for compressed pages.
  const bool asks_compressed = (curl_version_info(CURLVERSION_NOW)->features & CURL_VERSION_LIBZ) != 0;
  EXPECT_EQ(gzip.compressed_answers(), asks_compressed ? gzip_run.requests : 0);
  EXPECT_EQ(plain.compressed_answers(), 0);
  // The rows name their pages by the site's address, which differs in its port only.
  std::string gzip_bytes = ReadBytes(scratch / "gzip.csv");
  for (size_t at = 0; (at = gzip_bytes.find(gzip.Root(), at)) != std::string::npos; at += plain.Root().size())
    gzip_bytes.replace(at, gzip.Root().size(), plain.Root());
  EXPECT_EQ(gzip_bytes, ReadBytes(scratch / "plain.csv"));
}

}  // namespace
}  // namespace korvel
