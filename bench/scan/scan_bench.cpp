// CPU per page: the detail scan, the count scan and the listing walk on pages
// as the demo site serves them, the UTF-8 to cp932 conversion beside iconv on
// the same bytes, and StripTags.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "common/encoding.h"
#include "common/page_lines.h"
#include "common/text.h"
#include "demo/pages.h"
#include "demo/site_data.h"
#include "demo/site_model.h"
#include "harvest/detail_scan.h"
#include "harvest/listing_scan.h"
#include "platform/executable_path.h"

namespace {

using korvel::demo::SiteModel;

// Binary mode keeps line ends as they are, so the size used for the throughput is that of the
// file. A file that cannot be opened throws; an empty one gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pages of the demo site for a pair whose listing page is full, built once.
struct DemoPages {
  // The page texts the benchmarks scan. They all come from the same pair of city and kind, so the
  // codes and the count below fit them.
  std::string detail, listing, category;
  std::string detail_address, city_code, kind_code;
  int listing_count = 0;

  // Loads the data, builds the model on it, then searches the pairs city by city and keeps the
  // pages of the first that fits. Throws when the database cannot be loaded or no pair fits, so a
  // finished object has all its pages.
  DemoPages() {
    const auto db = korvel::platform::ExecutablePath().parent_path() / "db" / "krv_data.db";
    std::string error;
    data = korvel::demo::LoadSiteData(db, &error);
    if (!data) throw std::runtime_error(error);
    model.emplace(*data, 1);
    korvel::demo::Pages pages(*model);
    // The first pair of the sixth prefecture's list with a full listing page
    // whose category page lists municipalities (not numbered rows).
    for (int city = 0; city < int(data->cities.size()) && listing_count == 0; ++city) {
      // listing_count doubles as the found mark: the break below leaves only this loop, and the
      // count, no longer 0, then ends the loop over the cities.
      for (int kind = 0; kind < int(data->kinds.size()); ++kind) {
        // area_id counts from 1 and area from 0, so area_id 6 becomes 5, the lowest the next test
        // lets through. Later prefectures are taken too if the sixth has no fitting pair.
        const int area = data->cities[size_t(city)].area_id - 1;
        if (area < 5 || model->Count(city, kind) < SiteModel::kEntriesPerPage ||
            model->ListsSpotsDirectly(area, kind))
          continue;
        // The pair's total over all its listing pages, so it can exceed the entries of the one
        // page kept in listing.
        listing_count = model->Count(city, kind);
        const korvel::demo::Business b = model->MakeBusiness(city, kind, 1);
        detail = pages.DetailPage(b);
        detail_address = "http://127.0.0.1/" + b.path;
        listing = pages.ListingPage(city, kind, 1);
        category = pages.CategoryPage(kind, area);
        city_code = data->cities[size_t(city)].code;
        kind_code = data->kinds[size_t(kind)].code;
        break;
      }
    }
    if (listing_count == 0) throw std::runtime_error("no full listing in the demo data");
  }

  // Optional because both are filled in the constructor's body, once the database path is known.
  // The model is declared after the data it is built from and is therefore destroyed before it.
  std::optional<korvel::demo::SiteData> data;
  std::optional<SiteModel> model;
};

// Built on the first call and shared by the benchmarks after that. If the constructor throws,
// nothing is kept and the next call tries again.
const DemoPages& Demo() {
  static const DemoPages pages;
  return pages;
}

// The page is cut into lines once before the loop, so only the scan is timed. DoNotOptimize keeps
// the compiler from dropping a scan whose result is not used.
void BM_DetailScanDemoPage(benchmark::State& state) {
  const auto lines = korvel::PageLines(std::string(Demo().detail));
  for (auto _ : state) benchmark::DoNotOptimize(korvel::ScanDetailPage(lines, Demo().detail_address));
  // The library divides this total by the measured time: 1000 iterations over a page of 20,000
  // bytes count as 20,000,000 bytes.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Demo().detail.size()));
  state.SetLabel(std::to_string(Demo().detail.size()) + " bytes, " + std::to_string(lines.size()) + " lines");
}
BENCHMARK(BM_DetailScanDemoPage);

// The same with the page cut into lines first, as a run reads it back.
void BM_DetailSplitAndScanDemoPage(benchmark::State& state) {
  for (auto _ : state) {
    // The shared page must survive for the next iteration, so PageLines gets a copy, and the time
    // of that copy is part of the figure.
    const auto lines = korvel::PageLines(std::string(Demo().detail));
    benchmark::DoNotOptimize(korvel::ScanDetailPage(lines, Demo().detail_address));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Demo().detail.size()));
}
BENCHMARK(BM_DetailSplitAndScanDemoPage);

// Takes the page from the test data folder instead of the demo site, so this figure does not
// depend on the reference database. The file is read before the timed loop.
void BM_DetailScanFixture(benchmark::State& state) {
  const std::string page = ReadBytes(std::string(KORVEL_TEST_DATA) + "/detail_page.html");
  const auto lines = korvel::PageLines(std::string(page));
  for (auto _ : state) benchmark::DoNotOptimize(korvel::ScanDetailPage(lines, "http://127.0.0.1/spot/13101-0042/"));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
  state.SetLabel(std::to_string(page.size()) + " bytes, " + std::to_string(lines.size()) + " lines");
}
BENCHMARK(BM_DetailScanFixture);

// A hostile detail page of 20,000 genre markers (about 440 KB) beside a plain
// page of the same size: a linear scan takes about as long on both.
std::string GenreMarkerPage() {
  // Each marker line has 22 bytes: 9 of tags, 12 for the four characters and the line end. With
  // the 11 bytes of the heading the page comes to 440,011.
  std::string page = "<h1>x</h1>\n";
  for (int i = 0; i < 20000; ++i) page += "<dt>\xE3\x82\xB8\xE3\x83\xA3\xE3\x83\xB3\xE3\x83\xAB</dt>\n";  // ジャンル
  return page;
}

// Adds whole lines of 23 bytes until the size is reached, so the page can be up to 22 bytes longer
// than asked. For 440,011 it takes 19,131 lines and ends at 440,024.
std::string PlainPageOfSize(size_t size) {
  std::string page = "<h1>x</h1>\n";
  while (page.size() < size) page += "<p>plain text line</p>\n";
  return page;
}

// Shared by the two large pages, so their figures differ only through the content. The label gives
// the line counts, which are close but not equal.
void ScanWholePage(benchmark::State& state, const std::string& page) {
  const auto lines = korvel::PageLines(std::string(page));
  for (auto _ : state) benchmark::DoNotOptimize(korvel::ScanDetailPage(lines, "http://127.0.0.1/spot/1/"));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
  state.SetLabel(std::to_string(page.size()) + " bytes, " + std::to_string(lines.size()) + " lines");
}

void BM_DetailScanGenreMarkers(benchmark::State& state) { ScanWholePage(state, GenreMarkerPage()); }
BENCHMARK(BM_DetailScanGenreMarkers)->Unit(benchmark::kMillisecond);

void BM_DetailScanPlainPageSameSize(benchmark::State& state) {
  // The marker page is built here only for its size, outside the timed loop.
  ScanWholePage(state, PlainPageOfSize(GenreMarkerPage().size()));
}
BENCHMARK(BM_DetailScanPlainPageSameSize)->Unit(benchmark::kMillisecond);

// The callbacks do next to nothing, so the time is that of the walk itself. The count from the
// last iteration goes into the label, where it shows how many entries the walk reported.
void BM_ListingWalk(benchmark::State& state) {
  const auto lines = korvel::PageLines(std::string(Demo().listing));
  int entries = 0;
  for (auto _ : state) {
    entries = korvel::WalkListingPage(lines, Demo().listing_count,
                                      [](const std::string& link) {
                                        benchmark::DoNotOptimize(link.data());
                                        return true;
                                      },
                                      [] { return false; });
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Demo().listing.size()));
  state.SetLabel(std::to_string(Demo().listing.size()) + " bytes, " + std::to_string(entries) + " entries");
}
BENCHMARK(BM_ListingWalk);

// Looks for the count of the same municipality and kind whose listing page Demo() holds, on the
// category page of their prefecture.
void BM_CountScan(benchmark::State& state) {
  const auto lines = korvel::PageLines(std::string(Demo().category));
  for (auto _ : state) benchmark::DoNotOptimize(korvel::ScanListingCount(lines, Demo().city_code, Demo().kind_code));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Demo().category.size()));
  state.SetLabel(std::to_string(Demo().category.size()) + " bytes");
}
BENCHMARK(BM_CountScan);

// The whole detail page in one call, for both converters: what a cp932
// result file costs per row is a few values of it.
void BM_Utf8ToCp932(benchmark::State& state) {
  const std::string& page = Demo().detail;
  for (auto _ : state) benchmark::DoNotOptimize(korvel::Utf8ToCp932(page));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_Utf8ToCp932);

void BM_IconvUtf8ToCp932(benchmark::State& state) {
  const std::string& page = Demo().detail;
  // iconv_open takes the target encoding first. Where the platform's iconv lacks CP932, the
  // benchmark is reported as skipped with an error, and there is no handle to close.
  iconv_t cd = iconv_open("CP932", "UTF-8");
  if (cd == iconv_t(-1)) {
    state.SkipWithError("iconv has no CP932");
    return;
  }
  // No character takes more bytes in cp932 than in UTF-8 (ASCII stays at 1, a kanji of 3 becomes
  // 2), so twice the input is ample. The buffer is allocated once and overwritten by every
  // iteration.
  std::string out(page.size() * 2, '\0');
  for (auto _ : state) {
    // iconv advances the pointers and lowers the counts as it converts, so all four are set anew
    // each time; otherwise the second iteration would find no input left. The cast only satisfies
    // its signature, as the input is not written.
    char* in = const_cast<char*>(page.data());
    size_t in_left = page.size();
    char* to = out.data();
    size_t out_left = out.size();
    // A call without buffers returns the handle to its initial state, so no iteration depends on
    // the one before.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &to, &out_left) == size_t(-1)) {
      state.SkipWithError("iconv failed on the page");
      // SkipWithError does not leave the loop by itself. Breaking out, instead of returning, still
      // reaches iconv_close.
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  iconv_close(cd);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_IconvUtf8ToCp932);

// Runs over the whole detail page with its markup, the same input as the two conversions, so the
// three throughputs can be compared.
void BM_StripTags(benchmark::State& state) {
  const std::string& page = Demo().detail;
  for (auto _ : state) benchmark::DoNotOptimize(korvel::StripTags(page));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(page.size()));
}
BENCHMARK(BM_StripTags);

}  // namespace

// Supplies main, which reads the library's own command-line options and runs the benchmarks
// registered above.
BENCHMARK_MAIN();
