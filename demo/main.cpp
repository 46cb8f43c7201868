// korvel-demo-site: the local stand-in for the directory site.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "demo/demo_server.h"
#include "platform/executable_path.h"
#include "platform/path_text.h"
#include "platform/stop_request.h"

namespace {

// The command line: the server's options, and those given as text that are
// parsed into them once the line is read.
struct DemoArgs {
  int port = 8931;
  // The default is found from the program's own place, not the working directory, so the site can
  // be started from anywhere.
  std::string db = korvel::platform::PathToUtf8(korvel::platform::ExecutablePath().parent_path() / "db" / "krv_data.db");
  korvel::demo::ServerOptions options;
  // Stays text until ParseTextOptions turns it into the enum in options; the same goes for
  // notice_kind.
  std::string fail_kind = "500";
  std::string log_file;
  // Raw "TEXT=VALUE" entries, one per use; ParseTextOptions splits them into the maps of options.
  std::vector<std::string> count_less, count_more, cut_listing, answer_status, redirect_listing;
  std::vector<std::string> walls;
  std::string notice_kind = "notice";
};

// Where the site serves from and how fast, and the faults it makes up.
void AddSiteOptions(CLI::App& app, DemoArgs& a) {
  // The options below keep references into a and write through them when the line is parsed, so a
  // must stay in place until then.
  korvel::demo::ServerOptions& options = a.options;
  // capture_default_str records the value the variable holds at this moment, so defaults belong in
  // the structs, set before the options are added.
  app.add_option("--port", a.port, "Port to listen on; 0 picks a free one (printed on the first line)")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  app.add_option("--db", a.db, "Reference database to take municipalities and categories from")->capture_default_str();
  app.add_option("--seed", options.seed, "Seed of the made-up counts and businesses")->capture_default_str();
  app.add_option("--edition", options.edition,
                 "Edition of the made-up site: each one after the first opens a few percent new businesses and closes a few")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000));
  app.add_option("--latency-ms", options.latency_ms, "Delay before each answer, in milliseconds")
      ->capture_default_str()
      ->check(CLI::Range(0, 600000));
  app.add_option("--fail-rate", options.fail_rate, "Share of requests that fail (0 to 1)")
      ->capture_default_str()
      ->check(CLI::Range(0.0, 1.0));
  // These words must match what ParseFailKind accepts: ParseTextOptions dereferences its result
  // without a test, so a word added here alone would break that step.
  app.add_option("--fail-kind", a.fail_kind, "How requests fail: 500, 503, 429, reset, stall or truncate")
      ->capture_default_str()
      ->check(CLI::IsMember({"500", "503", "429", "reset", "stall", "truncate"}));
  app.add_option("--stall-ms", options.stall_ms, "Longest time a stalled answer holds its connection")
      ->capture_default_str()
      ->check(CLI::Range(0, 3600000));
  app.add_option("--log", a.log_file, "Append one line per request: path, status, user agent, microseconds, fault");
  app.add_option("--threads", options.threads, "Worker threads")->capture_default_str()->check(CLI::Range(1, 256));
  app.add_option("--outage-after", options.outage_after,
                 "An outage begins at this request (from 1): connections close without an answer")
      ->check(CLI::Range(0, 1 << 30));
  app.add_option("--outage-ms", options.outage_ms, "How long the outage lasts, in milliseconds")
      ->check(CLI::Range(0, 1 << 30));
  app.add_option("--broken", options.broken_paths, "Paths (/phonebook/...) that never answer: the connection closes");
  app.add_option("--empty-once", options.empty_once_paths, "Paths whose first answer is a 200 with an empty body");
  app.add_option("--nul-once", options.nul_once_paths, "Paths whose first answer is a 200 of zero bytes");
}

// Markup the site changed, one switch each, on every detail or category page.
void AddDriftOptions(CLI::App& app, korvel::demo::ServerOptions& options) {
  using korvel::demo::Drift;
  struct Switch { const char* name; Drift drift; const char* help; };
  // One row per switch; a further drift needs a row here, and the loop below registers it.
  static const Switch kSwitches[] = {
      {"--drift-label-renamed", Drift::LabelRenamed, "Detail pages: the 電話番号 label written 電話"},
      {"--drift-line-under-heading", Drift::LineUnderHeading, "Detail pages: a badge line under the business's name"},
      {"--drift-value-on-label-line", Drift::ValueOnLabelLine, "Detail pages: each row's value on its label's line"},
      {"--drift-map-code-first", Drift::MapCodeFirst, "Detail pages: the map-code row first in the table"},
      {"--drift-detail-cut", Drift::DetailCut, "Detail pages: cut after the phone row, still closed with </html>"},
      {"--drift-list-class", Drift::ListClassRenamed, "Category pages: the municipality lines' class renamed"},
      {"--drift-count-brackets", Drift::CountBrackets, "Category pages: counts between half-width brackets"},
      {"--drift-count-own-line", Drift::CountOwnLine, "Category pages: each count on a line of its own"},
      {"--drift-ranking-first", Drift::RankingFirst, "Category pages: the ranking section above the list"},
      {"--drift-category-cut", Drift::CategoryCut,
       "Category pages: cut after the first municipality, still closed with </html>"},
  };
  // The callback runs during parsing, if its flag is given. It holds its drift by value and
  // options by reference, and because it inserts into a collection, several drift flags add up
  // instead of replacing one another.
  for (const Switch& s : kSwitches)
    app.add_flag_callback(s.name, [&options, drift = s.drift] { options.drifts.insert(drift); }, s.help);
  korvel::demo::LinkSpelling& links = options.link_spelling;
  app.add_flag("--absolute-links", links.absolute, "Listing pages: entry links written http://host/spot/ID/");
  app.add_flag("--host-relative-links", links.host_relative, "Listing pages: entry links written //host/spot/ID/");
  app.add_flag("--link-query", links.query, "Listing pages: entry links with ?from=list");
  app.add_flag("--redirect-sid", links.redirect_sid, "Detail pages: /spot/ID/ redirected (302) to /spot/ID/?sid=1");
  app.add_flag("--redirect-index", links.redirect_index,
               "Detail pages: /spot/ID/ redirected (302) to /spot/ID/index.html");
}

// Pages that lie about what they hold or are not what they should be.
void AddPageOptions(CLI::App& app, DemoArgs& a) {
  korvel::demo::ServerOptions& options = a.options;
  // The key is written KIND/CITYID, without slashes at its ends, because LowerCount puts it
  // between "/phonebook/" and "/1.html" to find the line.
  app.add_option("--count-less", a.count_less,
                 "KIND/CITYID=N: the category page says the pair has N fewer entries than its listing (0 at least)");
  app.add_option("--count-more", a.count_more,
                 "KIND/CITYID=N: the category page says the pair has N more entries than its listing (a stale count)");
  app.add_option("--page-size", options.entries_per_page, "Entries a full listing page shows")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000));
  app.add_option("--redirect-listing", a.redirect_listing,
                 "PATH=TARGET: the listing page at PATH is redirected (302) to another listing page");
  app.add_option("--not-found-after", options.not_found_after,
                 "A burst of 404s begins at this detail request (from 1): detail pages answer 404")
      ->check(CLI::Range(0, 1 << 30));
  app.add_option("--not-found-requests", options.not_found_requests, "How many detail requests the burst of 404s lasts")
      ->check(CLI::Range(0, 1 << 30));
  // The number may be 0: CutListing then removes every entry row and leaves the table with its
  // header.
  app.add_option("--cut-listing", a.cut_listing,
                 "PATH=N: the listing page at PATH (/phonebook/KIND/CITYID/P.html) shows only its first N entries");
  app.add_option("--answer-status", a.answer_status, "PATH=STATUS: the page at PATH answers with that error status");
  // The order on the command line counts, since WallFor takes the first rule that matches: a
  // narrow prefix has to be given before a wider one that contains it.
  app.add_option("--wall", a.walls,
                 "KIND:PREFIX: paths beginning with PREFIX answer 200 with a page that is not theirs; KIND is "
                 "notice (maintenance), login or limit (access limit), e.g. notice:/spot/");
  app.add_flag("--bare-walls", options.bare_walls, "Wall pages without the site's layout, like a front server's own");
  app.add_flag("--compress", options.compress,
               "Answer pages compressed (gzip, else deflate) when the request asks for it");
  app.add_option("--notice-after", options.notice_after,
                 "A maintenance window begins at this request (from 1): every path answers 200 with the notice page")
      ->check(CLI::Range(0, 1 << 30));
  app.add_option("--notice-ms", options.notice_ms, "How long the maintenance window lasts, in milliseconds")
      ->check(CLI::Range(0, 1 << 30));
  // As with --fail-kind, the words allowed here must be ones ParseWallKind knows, because its
  // result is used unchecked later.
  app.add_option("--notice-kind", a.notice_kind, "What every path answers during the window: notice, login or limit")
      ->capture_default_str()
      ->check(CLI::IsMember({"notice", "login", "limit"}));
  app.add_option("--redirect-elsewhere", options.redirected_paths,
                 "Detail paths (/spot/ID/) redirected (302) to another business's detail page");
  AddDriftOptions(app, options);
}

// Stops at the first value that does not parse, after naming it; entries stored before it stay in
// the map, which does no harm as the program then ends. A key given twice keeps its last number.
bool ParseTextNumbers(const std::vector<std::string>& values, std::map<std::string, int>& map) {
  for (const std::string& value : values) {
    const auto parsed = korvel::demo::ParseTextNumber(value);
    if (!parsed) {
      std::cerr << "korvel-demo-site: " << value << " is not TEXT=NUMBER\n";
      return false;
    }
    map[parsed->first] = parsed->second;
  }
  return true;
}

// The options given as text, into the server's; false (after saying why) when one is wrong.
bool ParseTextOptions(DemoArgs& a) {
  korvel::demo::ServerOptions& options = a.options;
  korvel::demo::ListingFaults& lies = options.listing_faults;
  for (const std::string& value : a.redirect_listing) {
    const size_t equals = value.find('=');
    // The tests run in this order for a reason: once an '=' is found the value is not empty, so
    // value[0] can be read, and the length test comes before the character after the '=' is read.
    // "/a=" fails on length, "=/b" on its first character.
    if (equals == std::string::npos || value[0] != '/' || equals + 1 >= value.size() || value[equals + 1] != '/') {
      std::cerr << "korvel-demo-site: --redirect-listing " << value << ": expected PATH=TARGET, both beginning with /\n";
      return false;
    }
    // Here the first '=' splits, unlike in ParseTextNumber, so the target may contain further
    // ones. A path given twice keeps its last target.
    options.redirected_listings[value.substr(0, equals)] = value.substr(equals + 1);
  }
  // The chain stops at the first list with a bad value, so one message is printed, not several.
  if (!ParseTextNumbers(a.count_less, lies.count_less) || !ParseTextNumbers(a.count_more, lies.count_more) ||
      !ParseTextNumbers(a.cut_listing, lies.cut_pages) ||
      !ParseTextNumbers(a.answer_status, lies.status_paths))
    return false;
  // Dereferencing is sound because the option check let through only the listed words, and the
  // defaults "500" and "notice" are among them.
  options.fail_kind = *korvel::demo::ParseFailKind(a.fail_kind);
  options.notice_kind = *korvel::demo::ParseWallKind(a.notice_kind);
  for (const std::string& wall : a.walls) {
    const std::optional<korvel::demo::WallRule> rule = korvel::demo::ParseWallRule(wall);
    if (!rule) {
      std::cerr << "korvel-demo-site: --wall " << wall << ": expected notice, login or limit, a colon and a path\n";
      return false;
    }
    // Appending keeps the rules in the order they were given, which WallFor depends on.
    options.walls.push_back(*rule);
  }
  options.log_file = a.log_file;
  return true;
}

int Serve(const DemoArgs& a) {
  const korvel::demo::ServerOptions& options = a.options;
  std::string error;
  std::optional<korvel::demo::SiteData> data = korvel::demo::LoadSiteData(korvel::platform::PathFromUtf8(a.db), &error);
  if (!data) {
    std::cerr << "korvel-demo-site: " << error << "\n";
    return 1;
  }
  // Taken now because the data is moved into the server below and must not be read from here
  // afterwards.
  const size_t cities = data->cities.size(), kinds = data->kinds.size(), genres = data->genres.size();

  // The server starts no thread before Serve; the stop request is set up before that.
  korvel::demo::DemoServer server(std::move(*data), options);
  korvel::platform::CallOnStopRequest([&server] { server.Stop(); });
  // Binding comes before printing: with port 0 the real number is known only from the result. A
  // negative result means failure, with the reason in error.
  const int bound = server.Bind(a.port, &error);
  if (bound < 0) {
    std::cerr << "korvel-demo-site: " << error << "\n";
    return 1;
  }
  // The first line is the bare number, so a program that started the site can read the port
  // without parsing the sentence after it.
  std::printf("%d\n", bound);
  std::printf("korvel-demo-site: serving http://127.0.0.1:%d/ (%zu municipalities, %zu genres, %zu kinds of business, seed %llu, edition %d)\n",
              bound, cities, genres, kinds, static_cast<unsigned long long>(options.seed), options.edition);
  // Output to a pipe is buffered, so without the flush a waiting reader would not see the port
  // while the site runs.
  std::fflush(stdout);

  server.Serve();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"Local demo of the directory site: serves its page kinds on 127.0.0.1 from the reference database."};
  DemoArgs args;
  AddSiteOptions(app, args);
  AddPageOptions(app, args);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Asking for help also arrives as a ParseError; exit prints its text and returns 0. Every real
    // error becomes 2, whatever code the library gives it.
    return app.exit(e) == 0 ? 0 : 2;
  }
  // Exit status 2 stands for a wrong command line, 1 for a database or port that fails in Serve.
  if (!ParseTextOptions(args)) return 2;
  return Serve(args);
}
