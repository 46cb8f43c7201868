// How many detail pages per second the demo site serves: the page generation
// alone, then over HTTP with kept-alive connections and with a new connection
// per request (as the harvest's downloads make them).
#include <CLI/CLI.hpp>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "demo/demo_server.h"
#include "platform/executable_path.h"

namespace {

using Clock = std::chrono::steady_clock;

// The clock is steady, so a change of the system time cannot distort a measurement. The result is
// in seconds with a fraction.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Paths of existing detail pages spread over the whole site.
std::vector<std::string> DetailPaths(const korvel::demo::SiteModel& model, size_t wanted) {
  // Pairs of city and kind are numbered city * kinds + kind and visited in strides of 7919, a
  // prime, so no pair repeats unless the number of pairs is a multiple of it. With 100 cities and
  // 10 kinds, step 1 gives pair 919 (city 91, kind 9) and step 2 pair 838 (city 83, kind 8).
  const auto& data = model.data();
  std::vector<std::string> paths;
  for (size_t step = 0; paths.size() < wanted && step < data.cities.size() * data.kinds.size(); ++step) {
    const size_t pair = (step * 7919) % (data.cities.size() * data.kinds.size());
    const int city = int(pair / data.kinds.size()), kind = int(pair % data.kinds.size());
    // Entries count from 1. A pair without any adds nothing, and the size check stops in the
    // middle of a pair once enough paths are held.
    for (int n = 1; n <= model.Count(city, kind) && paths.size() < wanted; ++n)
      paths.push_back("/" + model.SpotPath(city, kind, n));
  }
  return paths;
}

struct Tally {
  long long pages = 0, bytes = 0, failures = 0;
};

// clients threads fetch paths round-robin for the given time.
Tally RunClients(int port, const std::vector<std::string>& paths, int clients, double seconds, bool keep_alive) {
  // Sized before the first thread starts and never resized, so each thread's reference stays
  // valid. Each thread writes only its own element, which needs no lock.
  std::vector<Tally> tallies(static_cast<size_t>(clients));
  std::vector<std::thread> threads;
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  for (int c = 0; c < clients; ++c) {
    // c is captured by value because the loop changes it; everything else is shared by reference
    // and outlives the threads, which are joined below.
    threads.emplace_back([&, c] {
      Tally& t = tallies[size_t(c)];
      httplib::Client kept("127.0.0.1", port);
      kept.set_keep_alive(true);
      // With 2 clients, thread 0 takes paths 0, 2, 4 and thread 1 takes 1, 3, 5, wrapping at the
      // end of the list. The deadline is checked only between requests, so one already begun is
      // finished and counted.
      for (size_t i = size_t(c); Clock::now() < until; i += size_t(clients)) {
        const std::string& path = paths[i % paths.size()];
        // The temporary client lives until the end of this statement, so its connection serves a
        // single request.
        httplib::Result res = keep_alive ? kept.Get(path.c_str()) : httplib::Client("127.0.0.1", port).Get(path.c_str());
        if (res && res->status == 200) {
          ++t.pages;
          t.bytes += static_cast<long long>(res->body.size());
        } else {
          ++t.failures;
        }
      }
    });
  }
  // Joining first makes the threads' last writes visible to the sums below.
  for (auto& t : threads) t.join();
  Tally total;
  for (const Tally& t : tallies) {
    total.pages += t.pages;
    total.bytes += t.bytes;
    total.failures += t.failures;
  }
  return total;
}

// 3000 pages with 61,440,000 bytes in 3 seconds print as 1000 pages/s, avg 20.0 KB. Without pages
// the average is printed as 0 instead of dividing by zero.
void Report(const char* what, const Tally& t, double seconds) {
  std::printf("%-48s %9.0f pages/s  (%lld pages, avg %.1f KB, %lld failed)\n", what, double(t.pages) / seconds,
              t.pages, t.pages ? double(t.bytes) / double(t.pages) / 1024 : 0.0, t.failures);
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Measures how many detail pages per second the demo site serves."};
  std::string db = (korvel::platform::ExecutablePath().parent_path() / "db" / "krv_data.db").string();
  double seconds = 3;
  int clients = 2;
  korvel::demo::ServerOptions options;
  app.add_option("--db", db, "Reference database")->capture_default_str();
  app.add_option("--seconds", seconds, "Duration of each HTTP measurement")->capture_default_str();
  app.add_option("--clients", clients, "Client threads")->capture_default_str()->check(CLI::Range(1, 64));
  app.add_option("--threads", options.threads, "Server threads")->capture_default_str()->check(CLI::Range(1, 256));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports a request for help as an exception too, with exit code 0; real errors in the
    // arguments end with 2.
    return app.exit(e) == 0 ? 0 : 2;
  }

  std::string error;
  auto data = korvel::demo::LoadSiteData(db, &error);
  if (!data) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // The site data moves into the server, so the model is read through server.model() from here on.
  korvel::demo::DemoServer server(std::move(*data), options);
  const int port = server.Start(0, &error);
  if (port < 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::vector<std::string> paths = DetailPaths(server.model(), 5000);
  std::printf("demo site on port %d, %zu detail pages in rotation, %d client threads, %d server threads\n", port,
              paths.size(), clients, options.threads);

  // Generation alone, on this thread.
  korvel::demo::SiteRoutes routes(server.model());
  Tally generated;
  const auto start = Clock::now();
  // This part gets a third of the time of an HTTP measurement: 1 second for the default 3.
  while (SecondsSince(start) < seconds / 3) {
    const korvel::demo::Answer a = routes.Get(paths[size_t(generated.pages) % paths.size()]);
    ++generated.pages;
    generated.bytes += static_cast<long long>(a.body.size());
    // A failed answer counts among the pages as well here, whereas RunClients keeps the two apart.
    generated.failures += a.status != 200;
  }
  Report("page generation alone (one thread):", generated, SecondsSince(start));

  Report("detail pages per second, kept-alive connections:", RunClients(port, paths, clients, seconds, true), seconds);
  Report("detail pages per second, new connection each:", RunClients(port, paths, clients, seconds, false), seconds);
  return 0;
}
