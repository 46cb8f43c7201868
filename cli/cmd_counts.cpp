// korvel-cli counts: businesses per municipality and kind, as the category
// pages give them, before anyone harvests.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/counts_chart_file.h"
#include "cli/database_messages.h"
#include "cli/exit_code.h"
#include "cli/interruption.h"
#include "cli/option_checks.h"
#include "cli/outcome_text.h"
#include "cli/selection_options.h"
#include "cli/site_options.h"
#include "cli/terminal_text.h"
#include "common/build_settings.h"
#include "common/download.h"
#include "common/encoding.h"
#include "common/program_paths.h"
#include "common/text.h"
#include "harvest/market_counts.h"
#include "harvest/run_outcome.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"
#include "platform/path_text.h"
#include "platform/stdio_file.h"

namespace korvel::cli {
namespace {

// Asks a directory site how many businesses each municipality has per kind and reports the counts
// as a table, with an optional CSV file and chart. RunCounts checks the options, reads the chosen
// areas and kinds from the reference database and then fetches the counts through a run context.
// Table turns the counts into text cells once, and PrintTable and WriteCsv both lay out those same
// cells, while the chart is drawn from the counts themselves. The exit code is decided last,
// because a file that cannot be written changes it.
struct CountsOptions {
  SelectionOptions selection;
  SiteOptions site;
  std::string out;
  std::string chart;
  std::string db;
};

ExitCode UsageError(const std::string& reason) { return Fail("counts", ExitCode::Usage, reason); }

// "約" before an approximate count, "?" for a page that could not be read (UTF-8).
std::string CellText(const MarketCount& cell) {
  // Tested before the number, so that a failed page shows as unknown and cannot be mistaken for a
  // count of 0.
  if (cell.failed) return "?";
  return (cell.approximate ? "約" : "") + std::to_string(cell.count);
}

// The table as rows of UTF-8 cells: a header, one row per municipality, and the totals.
std::vector<std::vector<std::string>> Table(const MarketCounts& counts) {
  // The header is as long as the kinds plus three cells: code, name and total. With 2 kinds that
  // is 5 cells, and the other rows must match it, because PrintTable sizes its columns from the
  // first row.
  std::vector<std::vector<std::string>> table;
  std::vector<std::string> header = {"市区町村コード", "市区町村"};
  for (const auto& kind : counts.kinds) header.push_back(Trim(kind.text));
  header.push_back("合計");
  table.push_back(std::move(header));
  for (size_t m = 0; m < counts.municipalities.size(); ++m) {
    std::vector<std::string> row = {counts.municipalities[m].municipality_code, counts.municipalities[m].label};
    // cells runs parallel to municipalities, and the cells of one row must stand in the order of
    // kinds, or the numbers land under the wrong headings.
    for (const auto& cell : counts.cells[m]) row.push_back(CellText(cell));
    row.push_back(CellText(counts.MunicipalityTotal(m)));
    table.push_back(std::move(row));
  }
  std::vector<std::string> totals = {"", "合計"};
  // The grand total adds up the kind totals, and one approximate or failed total marks the whole
  // sum. Totals of 12 and 約30 give 約42, and a single failed total turns it into "?".
  MarketCount all;
  for (size_t k = 0; k < counts.kinds.size(); ++k) {
    const MarketCount total = counts.KindTotal(k);
    totals.push_back(CellText(total));
    all.count += total.count;
    all.approximate = all.approximate || total.approximate;
    all.failed = all.failed || total.failed;
  }
  totals.push_back(CellText(all));
  table.push_back(std::move(totals));
  return table;
}

void PrintTable(const std::vector<std::vector<std::string>>& table) {
  // front() needs at least one row, which Table provides with its header even when there are no
  // municipalities.
  std::vector<size_t> widths(table.front().size(), 0);
  for (const auto& row : table)
    for (size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], DisplayWidth(row[c]));
  for (const auto& row : table) {
    std::string line;
    for (size_t c = 0; c < row.size(); ++c) {
      // The widths are the maxima over these same rows, so the unsigned subtraction cannot wrap
      // below zero. DisplayWidth is used rather than size(), which counts UTF-8 bytes: 合計 is 6
      // bytes for 2 characters.
      const std::string pad(widths[c] - DisplayWidth(row[c]), ' ');
      // Names to the left, numbers to the right.
      line += c < 2 ? row[c] + pad : pad + row[c];
      if (c + 1 < row.size()) line += "  ";
    }
    std::cout << Trim(line) << "\n";
  }
}

// cp932, CR LF and every value quoted, like the result file, for Excel.
std::optional<std::string> WriteCsv(const std::string& path, const std::vector<std::vector<std::string>>& table) {
  // The whole file is built in memory and handed over in one call. The result is empty on success
  // and otherwise a message ready for standard error.
  std::string text;
  for (const auto& row : table) {
    for (size_t c = 0; c < row.size(); ++c) {
      // Each cell is converted to cp932 first and quoted afterwards, so the quoting works on the
      // bytes that go into the file.
      AppendCsvQuoted(text, Utf8ToCp932(row[c]));
      if (c + 1 < row.size()) text += ',';
    }
    text += "\r\n";
  }
  if (auto why = platform::WriteWholeFile(platform::PathFromUtf8(path), text)) return "cannot write " + path + ": " + *why;
  return std::nullopt;
}

// Whether any category page was read: a count of 0 is a count too.
bool AnyCounted(const MarketCounts& counts) {
  // One readable cell is enough for true; no rows, or nothing but failed cells, gives false.
  for (const auto& row : counts.cells)
    for (const MarketCount& cell : row)
      if (!cell.failed) return true;
  return false;
}

ExitCode RunCounts(const CountsOptions& o) {
  Connection connection_chosen;
  if (auto err = ApplySiteOptions(o.site, connection_chosen)) return UsageError(*err);
  if (auto err = CheckSelectionOptions(o.selection)) return UsageError(*err);
  const std::filesystem::path db_path = o.db.empty() ? DatabasePath() : platform::PathFromUtf8(o.db);
  Database connection;
  if (!connection.SetUp(db_path)) return UsageError("the reference database " + platform::PathToUtf8(db_path) + " is missing");
  Selection selection;
  std::vector<WorkItem> work_list;
  // Both database reads stay inside the try, so a DbError from either becomes a usage error naming
  // the database path. The selection and work list are declared outside because the counting needs
  // them later.
  try {
    if (auto err = ReadSelection(o.selection, connection, selection)) return UsageError(*err);
    work_list = ReadWorkList(connection, selection.areas);
  } catch (const DbError& e) {
    return UsageError(DatabaseProblem(e, db_path));
  }
  const std::vector<CategoryNode>& kinds = selection.kinds;
  // Tried before the first download, so an unwritable --out ends the command without a request to
  // the site.
  if (!o.out.empty())
    if (auto err = CannotWrite(o.out)) return Fail("counts", ExitCode::FileProblem, *err);

  // Nothing is written to a result file; the context only fetches and counts.
  ResultFile no_file;
  RunContext ctx = NewRunContext(no_file, &InterruptionFlag(), ReadSiteSettings());
  ctx.config.proxy = connection_chosen.proxy;
  MarketCounts counts;
  {
    // Only the counting runs inside this scope. Interrupted() is asked after it has closed and
    // still has to report a stop that came during the counting.
    InterruptionScope stop_ends_the_counting;
    counts = ReadMarketCounts(ctx, work_list, kinds);
  }
  ctx.downloader.reset();  // closes the connection to the site
  // The facts are kept because the outcome is decided twice: here for the reading alone, and again
  // at the end once file errors are known.
  OutcomeFacts facts = FactsOf(ctx, Interrupted(), AnyCounted(counts));
  const RunOutcome read = DecideOutcome(facts);
  // An interrupted count returns before the table, so partial numbers are neither printed nor
  // written to a file.
  if (read == RunOutcome::Cancelled) return Fail("counts", ExitCodeFor(read), "interrupted");
  // This case and the failed pages below only warn and go on: the table is still printed and the
  // requested files are still written. The warnings use standard error, which keeps standard
  // output to the table.
  if (read == RunOutcome::Unreachable) std::cerr << "korvel-cli counts: " << UnreachableText(ctx) << "\n";
  if (read == RunOutcome::FailedPages || read == RunOutcome::Incomplete)
    std::cerr << "korvel-cli counts: " << FailedPagesText(ctx.counters.failed_pages) << "; their counts show ?\n";

  const auto table = Table(counts);
  PrintTable(table);
  // The table's and the chart's files are the command's result files: one
  // that cannot be written ends it as a file error, like harvest's.
  if (!o.out.empty()) {
    // A failed CSV is noted without returning, so the chart still gets its turn and the request
    // summary is still printed.
    if (auto err = WriteCsv(o.out, table)) {
      std::cerr << "korvel-cli counts: " << *err << "\n";
      facts.file_error = true;
    }
  }
  if (!o.chart.empty()) {
    if (auto err = WriteCountsChart(o.chart, counts)) {
      std::cerr << "korvel-cli counts: " << *err << "\n";
      facts.file_error = true;
    }
  }
  const ExitCode code = ExitCodeFor(DecideOutcome(facts));
  std::cerr << "requests: " << ctx.counters.requests << "\nfailed pages: " << ctx.counters.failed_pages.size() << "\n";
  return code;
}

RegisterCommand reg([](CLI::App& app) {
  // CLI11 keeps references to these fields and fills them during parsing, after this lambda has
  // returned. The callback's copy of the shared pointer keeps them alive until then.
  auto o = std::make_shared<CountsOptions>();
  CLI::App* cmd = app.add_subcommand(
      "counts",
      "Count the businesses of each kind in each municipality, from the category pages.\n"
      "Print how many businesses of each kind each municipality has, as the prefecture's category page\n"
      "gives them (約 marks a count the site gives only approximately), with totals per kind and per\n"
      "municipality. Downloads one category page per prefecture and kind, nothing else.\n"
      "Exit 0 counted, 2 usage error, 3 the site could not be reached, 4 --out or --chart cannot be\n"
      "written, 5 every category page failed for good, 6 some did (their counts show ?), 130\n"
      "interrupted.");
  AddSelectionOptions(*cmd, o->selection);
  cmd->add_option("--out", o->out, "Also write the table as a CSV file (cp932, CR LF)")->take_last()->check(FileName());
  cmd->add_option("--chart", o->chart,
                  "Also draw the counts as a bar chart (SVG, UTF-8): a bar per municipality, largest first, a\n"
                  "colour per kind")
      ->take_last()
      ->check(FileName());
  AddSiteOptions(*cmd, o->site);
  cmd->add_option("--db", o->db, "Reference database to read instead of the shipped one")->take_last();
  cmd->callback([o] { SetExitCode(RunCounts(*o)); });
});

}  // namespace
}  // namespace korvel::cli
