// korvel-cli detail LINK --out FILE: one detail page of the directory site
// turned into a result file holding the header and the page's row.
#include <CLI/CLI.hpp>

#include <iostream>
#include <memory>
#include <string>

#include "cli/command_registry.h"
#include "cli/exit_code.h"
#include "cli/failure_text.h"
#include "cli/interruption.h"
#include "cli/option_checks.h"
#include "cli/outcome_text.h"
#include "cli/site_options.h"
#include "common/build_settings.h"
#include "common/encoding.h"
#include "harvest/detail_scan.h"
#include "harvest/result_file.h"
#include "harvest/run_context.h"
#include "harvest/run_outcome.h"
#include "platform/path_text.h"

namespace korvel::cli {
namespace {

// Downloads one detail page and writes its row to a new result file. RunDetail opens the file,
// lets HarvestDetail fetch and write through a run context that shares that file, and closes it
// before judging the result. The run's counters, the interruption state and any close error then
// become one outcome, which picks both the exit code and the message. Success prints nothing here.
struct DetailOptions {
  std::string link;
  std::string out;
  SiteOptions site;
};

// A site path as the listing pages give it: no leading "/", no spaces or controls.
std::string CheckLink(const std::string& link) {
  if (link.empty() || link.front() == '/') return "LINK is a site path without a leading \"/\"";
  // Read as unsigned char because UTF-8 bytes above 0x7F can be negative as plain char. The first
  // byte of 東 is 0xE6, which would become -26 and be refused as a control character. An empty
  // return tells CLI11 that the value is accepted.
  for (unsigned char c : link)
    if (c <= 0x20 || c == 0x7F) return "LINK must not contain spaces or control characters";
  if (!IsWellFormedUtf8(link)) return "LINK is not valid UTF-8";
  return {};
}

ExitCode Fail(ExitCode code, const std::string& reason) { return cli::Fail("detail", code, reason); }

ExitCode RunDetail(const DetailOptions& options) {
  Connection connection;
  if (auto err = ApplySiteOptions(options.site, connection)) return Fail(ExitCode::Usage, *err);

  ResultFile file;
  // Opened before the download, so a file that cannot be created ends the command without a
  // request to the site.
  if (auto err = file.Open(platform::PathFromUtf8(options.out)))
    return Fail(ExitCode::FileProblem, FileFailureText(*err));
  RunContext ctx = NewRunContext(file, &InterruptionFlag(), ReadSiteSettings());
  ctx.config.proxy = connection.proxy;
  {
    InterruptionScope stop_ends_the_page;
    HarvestDetail(ctx, options.link);
  }
  // Closed before the outcome is decided, because closing can itself fail and a row that did not
  // reach the file must not count as success.
  const auto close_error = file.Close();

  OutcomeFacts facts = FactsOf(ctx, Interrupted(), ctx.counters.rows_written > 0);
  facts.file_error = facts.file_error || close_error.has_value();
  const RunOutcome outcome = DecideOutcome(facts);
  const ExitCode code = ExitCodeFor(outcome);
  const std::string address = ctx.config.site_root + options.link;
  switch (outcome) {
    case RunOutcome::Completed: return code;
    case RunOutcome::FileError: {
      // A failed write is reported ahead of a failed close, as it came first. The fixed text
      // covers the case where neither left any details.
      const std::optional<platform::FileFailure> failure = ctx.counters.write_failed ? ctx.counters.write_error : close_error;
      return Fail(code, failure ? FileFailureText(*failure) : "the result file could not be written");
    }
    case RunOutcome::Cancelled:
      // A stop can arrive after the row was written, so the counter and not the interruption
      // decides what the message says about the row.
      return Fail(code, ctx.counters.rows_written > 0 ? "interrupted; the row was written"
                                             : "interrupted before the page was read; no row was written");
    case RunOutcome::Unreachable: return Fail(code, "no row: " + UnreachableText(ctx));
    case RunOutcome::FailedPages:
    case RunOutcome::Incomplete: return Fail(code, "no row: " + FailedPagesText(ctx.counters.failed_pages));
    // Both leave the switch for the shared message below, which names the full address so that the
    // user can open the page and look.
    case RunOutcome::NothingFound:
    case RunOutcome::Failed: break;
  }
  return Fail(code, "no row: the page " + address + " has no lines");
}

RegisterCommand reg([](CLI::App& app) {
  // Shared with the callback, since the options are filled and read after this lambda has
  // returned.
  auto options = std::make_shared<DetailOptions>();
  CLI::App* cmd = app.add_subcommand(
      "detail",
      "Write the row of one detail page to a result file.\n"
      "Download one detail page (site root + LINK) and write the header and its row to a result file.\n"
      "Exit 0 when a row was written, 1 when the page gave none, 2 on a usage error, 3 when the site\n"
      "could not be reached, 4 when --out cannot be written, 5 when the page failed for good, 130 when\n"
      "interrupted.");
  cmd->add_option("LINK", options->link, "Site path of the detail page, without a leading \"/\"")
      ->required()
      ->check(CheckLink);
  cmd->add_option("--out", options->out, "Result file to create (cp932 CSV)")
      ->required()
      ->take_last()
      ->check(FileName());
  AddSiteOptions(*cmd, options->site);
  cmd->callback([options] { SetExitCode(RunDetail(*options)); });
});

}  // namespace
}  // namespace korvel::cli
