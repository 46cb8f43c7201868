// Where a page's time goes at pause 0: the same site paths fetched one after
// another by the run's downloader alone (one handle, one kept connection), then
// with the page cut into lines, then with the scans, and the cost of one blocking call to a host
// thread, as a run makes after every detail page.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "common/download.h"
#include "common/page_lines.h"
#include "harvest/detail_scan.h"
#include "harvest/listing_scan.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

enum class Stage { Download, CutIntoLines, Scan };

// Pages per second over all paths; failed downloads are counted and reported.
double FetchAll(const std::string& root, const std::vector<std::string>& paths, Stage stage, int* failures) {
  *failures = 0;
  korvel::Downloader downloader;
  std::string body;
  const auto start = Clock::now();
  for (const std::string& path : paths) {
    const std::string address = root + path.substr(1);
    if (!downloader.Get(address, body).ok()) ++*failures;
    if (stage == Stage::Download) continue;
    const korvel::PageLines lines(std::move(body));
    if (stage == Stage::CutIntoLines) continue;
    if (path.starts_with("/spot/")) {
      korvel::ScanDetailPage(lines, address);
    } else if (path.ends_with(".html")) {
      korvel::WalkListingPage(lines, 20, [](const std::string&) { return true; }, [] { return false; });
    } else {
      korvel::ScanListingCount(lines, "00000", "x");
    }
  }
  return double(paths.size()) / SecondsSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  korvel::InitDownloads();
  CLI::App app{"Pages per second of the run's download, read-back and scan stages over a list of site paths."};
  std::string root, list;
  app.add_option("--site", root, "Site root (http://host:port/)")->required();
  app.add_option("--paths", list, "File of site paths, one a line, each beginning with /; a tab ends the path")
      ->required();
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : 2;
  }

  std::vector<std::string> paths;
  std::ifstream in(list);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("/")) paths.push_back(line.substr(0, line.find('\t')));
  if (paths.empty()) {
    std::fprintf(stderr, "no paths in %s\n", list.c_str());
    return 1;
  }
  int failures = 0;
  std::printf("download\t%.0f\n", FetchAll(root, paths, Stage::Download, &failures));
  std::printf("cut into lines\t%.0f\n", FetchAll(root, paths, Stage::CutIntoLines, &failures));
  std::printf("scan\t%.0f\n", FetchAll(root, paths, Stage::Scan, &failures));
  std::printf("failed\t%d\n", failures);
  return failures == 0 ? 0 : 1;
}
