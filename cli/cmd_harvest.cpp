// korvel-cli harvest: a whole run over areas and kinds of business, hosted by
// the command line instead of the window.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <optional>
#include <set>
#include <utility>

#include "cli/command_registry.h"
#include "cli/database_messages.h"
#include "cli/exit_code.h"
#include "cli/failure_text.h"
#include "cli/harvest_summary.h"
#include "cli/interruption.h"
#include "cli/selection_options.h"
#include "cli/option_checks.h"
#include "cli/site_options.h"
#include "cli/terminal_text.h"
#include "common/build_settings.h"
#include "common/program_paths.h"
#include "common/text.h"
#include "harvest/known_businesses.h"
#include "harvest/page_fetch.h"
#include "harvest/run_journal.h"
#include "harvest/worker.h"
#include "platform/command_line.h"
#include "platform/file_lock.h"
#include "platform/path_text.h"
#include "platform/stdio_file.h"
#include "refdb/readers.h"
#include "refdb/refdb.h"

namespace korvel::cli {
namespace {

struct HarvestOptions {
  std::string out;
  SelectionOptions selection;
  SiteOptions site;
  std::string db;
  std::string failed;
  bool all_pages = false;
  int page_cap = 100;
  bool no_duplicates = false;
  std::string encoding = "cp932";
  bool csv_guard = false;
  bool resume = false;
  bool force = false;
  std::vector<std::string> skip_known;
  std::string gone;
  bool workbook = false;
  std::string pace = "answer";
  int wait_for_site_minutes = 60;
};

ExitCode UsageError(const std::string& reason) { return Fail("harvest", ExitCode::Usage, reason); }

// Earlier result files must be readable result files, and none of them the
// file this run is about to empty.
std::optional<std::string> CheckKnownFiles(const std::vector<std::filesystem::path>& files, const std::string& out) {
  for (const auto& file : files) {
    std::error_code ec;
    if (std::filesystem::exists(out, ec) && std::filesystem::equivalent(file, out, ec))
      return "--skip-known " + platform::PathToUtf8(file) + " is the result file of this run; give the earlier file a name of its own";
  }
  KnownBusinesses known;
  return known.Read(files);
}

// The gone file judges the earlier files, so it needs them, and replaces
// neither them nor the result file.
std::optional<std::string> CheckGoneFile(const RunOptions& options, const std::string& out) {
  if (options.gone_file.empty()) return std::nullopt;
  if (options.skip_known.empty()) return "--gone needs the earlier result files it compares with: give --skip-known";
  std::vector<std::filesystem::path> taken = options.skip_known;
  taken.push_back(platform::PathFromUtf8(out));
  for (const auto& file : taken) {
    std::error_code ec;
    if (options.gone_file == file || (std::filesystem::exists(options.gone_file, ec) &&
                                      std::filesystem::equivalent(options.gone_file, file, ec)))
      return "--gone " + platform::PathToUtf8(options.gone_file) + " would replace " + platform::PathToUtf8(file) +
             "; give it a name of its own";
  }
  return std::nullopt;
}

ExitCode OutputError(const std::string& reason) { return Fail("harvest", ExitCode::FileProblem, reason); }

// The command line as a host of the run. The worker calls it on its own
// thread while the main thread waits for the run to end, so nothing is handed over.
class CliHost : public RunHost {
 public:
  explicit CliHost(std::vector<WorkItem> work_list) : work_list_(std::move(work_list)) {}

  std::vector<WorkItem> BuildWorkList() override { return work_list_; }
  void ResetProgress(int progress_max) override {
    progress_max_ = progress_max;
    position_ = 0;
    started_ = std::chrono::steady_clock::now();
  }
  void StepProgress() override { ++position_; }
  void ShowListingStatus(const ListingStatus& status) override {
    told_wait_.reset();
    // Without a terminal nobody sees the line: it costs nothing.
    if (!tty_) return;
    // A few lines a second are all a person can read.
    const auto now = std::chrono::steady_clock::now();
    if (drawn_ && now - last_draw_ < kDrawInterval) return;
    drawn_ = true;
    last_draw_ = now;
    Draw(FormatListingStatus(status));
  }
  // A wait longer than the pause: on a terminal in the progress line with the
  // time left; otherwise one line on standard error when a long one begins.
  void ShowWait(const WaitNotice& wait) override {
    const std::string text = WaitText(wait);
    if (tty_) {
      std::cerr << "\r\033[K" << FitLine("", text, "") << std::flush;
    } else if (told_wait_ != wait.reason && (wait.reason == WaitReason::SiteAway || wait.seconds_left >= kLongWaitS)) {
      std::cerr << "korvel-cli harvest: " << text << "\n" << std::flush;
      told_wait_ = wait.reason;
    }
  }

  void NotifyRunEnd(const RunReport& report) override {
    report_ = report;
    if (tty_) std::cerr << "\r\033[K" << std::flush;
  }

  // Read once the worker has been joined.
  const RunReport& Report() const { return report_; }

 private:
  static constexpr std::chrono::milliseconds kDrawInterval{200};
  static constexpr int kLongWaitS = 10;

  static std::string Duration(int seconds) {
    if (seconds < 60) return std::to_string(seconds) + "s";
    return std::to_string(seconds / 60) + "m" + std::to_string(seconds % 60) + "s";
  }

  static std::string WaitText(const WaitNotice& wait) {
    switch (wait.reason) {
      case WaitReason::SiteAway:
        return "the site stopped answering; waiting for it (" + Duration(wait.seconds_waited) +
               " so far, next check in " + Duration(wait.seconds_left) + ")";
      case WaitReason::RetryAfter:
        return "the site asked to wait; try " + std::to_string(wait.try_number) + " in " + Duration(wait.seconds_left);
      case WaitReason::Retry:
        break;
    }
    return "a page failed; try " + std::to_string(wait.try_number) + " in " + Duration(wait.seconds_left);
  }

  void Draw(const std::string& status) {
    std::string eta;
    const auto elapsed = std::chrono::steady_clock::now() - started_;
    if (position_ > 1 && progress_max_ > 0) {
      const double per_pair = std::chrono::duration<double>(elapsed).count() / (position_ - 1);
      const int left = static_cast<int>(per_pair * (progress_max_ - position_ + 1));
      eta = "  about " + std::to_string(left / 60) + "m" + std::to_string(left % 60) + "s left";
    }
    std::cerr << "\r\033[K" << FitLine("[" + std::to_string(position_) + "/" + std::to_string(progress_max_) + "] ",
                                     status, eta)
              << std::flush;
  }

  // A line that wraps cannot be drawn over: cut the status, or at last the
  // whole line, to one column less than the terminal has (the cursor's own).
  static std::string FitLine(const std::string& head, const std::string& status, const std::string& tail) {
    const int columns = platform::StandardErrorColumns();
    if (columns <= 1) return head + status + tail;
    const std::size_t room = static_cast<std::size_t>(columns - 1);
    const std::size_t fixed = DisplayWidth(head) + DisplayWidth(tail);
    if (fixed + DisplayWidth(status) <= room) return head + status + tail;
    if (fixed < room) return head + CutToWidth(status, room - fixed) + tail;
    return CutToWidth(head + status, room);
  }

  std::vector<WorkItem> work_list_;
  bool tty_ = platform::StandardErrorIsTerminal();
  int progress_max_ = 0;
  int position_ = 0;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  bool drawn_ = false;
  std::optional<WaitReason> told_wait_;  // the long wait told since the last listing status
  std::chrono::steady_clock::time_point last_draw_;
  RunReport report_;
};

ExitCode RunHarvestCommand(const HarvestOptions& o) {
  Connection connection_chosen;
  if (auto err = ApplySiteOptions(o.site, connection_chosen)) return UsageError(*err);

  RunInputs inputs;
  inputs.options.all_pages = o.all_pages;
  inputs.options.page_cap = o.page_cap;
  inputs.options.no_duplicates = o.no_duplicates;
  inputs.options.encoding = o.encoding == "utf8" ? CsvEncoding::Utf8 : CsvEncoding::Cp932;
  inputs.options.csv_guard = o.csv_guard;
  for (const auto& file : o.skip_known) inputs.options.skip_known.emplace_back(platform::PathFromUtf8(file));
  if (!o.gone.empty()) inputs.options.gone_file = platform::PathFromUtf8(o.gone);
  inputs.options.save_workbook = o.workbook;
  inputs.options.pace = o.pace == "start" ? Pace::FromStart : Pace::AfterAnswer;
  inputs.options.wait_for_site_minutes = o.wait_for_site_minutes;
  inputs.journal_path = JournalPathFor(platform::PathFromUtf8(o.out));
  const bool selection_given = o.selection.Given() || o.all_pages || o.no_duplicates || o.encoding != "cp932" ||
                               !o.skip_known.empty() || !o.gone.empty() || o.csv_guard;

  std::unique_ptr<Database> connection;
  std::vector<WorkItem> work_list;
  if (o.resume) {
    // The interrupted run's own selection and options, from its journal.
    if (selection_given) return UsageError("--resume takes the areas, kinds and options from the journal; give none");
    const auto journal = ReadJournal(inputs.journal_path);
    if (!journal || !journal->Resumable())
      return UsageError("there is no interrupted run to resume for " + o.out + " (no readable " +
                        platform::PathToUtf8(inputs.journal_path) + ")");
    if (platform::FileLock::HeldElsewhere(platform::PathFromUtf8(o.out))) return OutputError("another run is writing " + o.out);
    if (auto mismatch = CheckResume(*journal, platform::PathFromUtf8(o.out), connection_chosen.site_root))
      return UsageError("cannot resume: " + *mismatch + "; the file is left as it is");
    inputs.resume = true;
  } else {
    if (auto err = CheckSelectionOptions(o.selection)) return UsageError(*err);
    if (auto err = CheckKnownFiles(inputs.options.skip_known, o.out)) return UsageError(*err);
    if (auto err = CheckGoneFile(inputs.options, o.out)) return UsageError(*err);
    // The run that writes the file keeps its journal; the new run replaces
    // an old one only once it holds the file.
    if (platform::FileLock::HeldElsewhere(platform::PathFromUtf8(o.out))) return OutputError("another run is writing " + o.out);
    std::error_code ec;  // a name too long for the file system is the run's file error, below
    if (std::filesystem::exists(inputs.journal_path, ec)) {
      // A journal killed before it held its work list has nothing to go on with.
      const auto journal = ReadJournal(inputs.journal_path);
      if (!o.force && journal && journal->Resumable())
        return UsageError("an interrupted run of " + o.out + " can be resumed (" + platform::PathToUtf8(inputs.journal_path) +
                          "); use --resume to go on with it or --force to start anew");
    }
    const std::filesystem::path db_path = o.db.empty() ? DatabasePath() : platform::PathFromUtf8(o.db);
    connection = std::make_unique<Database>();
    if (!connection->SetUp(db_path, Database::Access::ReadOnly))
      return UsageError("the reference database " + platform::PathToUtf8(db_path) + " is missing");
    try {
      Selection selection;
      if (auto err = ReadSelection(o.selection, *connection, selection)) return UsageError(*err);
      std::vector<std::string> codes;
      for (const CategoryNode& kind : selection.kinds) codes.push_back(kind.code);
      work_list = ReadWorkList(*connection, selection.areas);
      inputs.selection_key = SelectionKey(work_list, codes, inputs.options);
      inputs.kinds = std::move(selection.kinds);
    } catch (const DbError& e) {
      return UsageError(DatabaseProblem(e, db_path));
    }
  }

  inputs.csv_path = platform::PathFromUtf8(o.out);
  inputs.site_root = connection_chosen.site_root;
  inputs.proxy = connection_chosen.proxy;
  inputs.pause_ms = PauseMs();
  inputs.download_limits.stall_timeout_s = StallTimeoutS();

  CliHost host(std::move(work_list));
  HarvestWorker worker(host, inputs);
  const auto started = std::chrono::steady_clock::now();
  {
    InterruptionScope stop_ends_the_run([&worker] { worker.Terminate(); });
    worker.Start();
    worker.WaitFor();
  }

  HarvestEnd end;
  end.out = o.out;
  end.failed = o.failed;
  end.journal_path = inputs.journal_path;
  end.resume = o.resume;
  end.skip_known_given = !inputs.options.skip_known.empty();
  end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  end.connection = connection_chosen;
  return ReportHarvestEnd(host.Report(), end);
}

RegisterCommand reg([](CLI::App& app) {
  auto o = std::make_shared<HarvestOptions>();
  CLI::App* cmd = app.add_subcommand(
      "harvest", "Run a whole harvest: every chosen municipality with every chosen kind of business.");
  cmd->footer(
      "Example:\n"
      "  korvel-cli list prefectures; korvel-cli list categories\n"
      "  korvel-cli harvest --out tokyo.csv --pref 13 --city 千代田区 --kind ramen\n"
      "Exit codes:\n"
      "  0    completed: rows were written\n"
      "  1    nothing found: the run went through and the site listed nothing\n"
      "  2    usage error (options, the environment, the reference database); nothing was written\n"
      "  3    the site could not be reached (the address tried and why are on standard error)\n"
      "  4    the result file, its journal, the workbook, --gone or --failed could not be written, another\n"
      "       run is writing --out, or another program changed --out during the run\n"
      "  5    pages failed for good and no row was written (how many, the first and why on standard error)\n"
      "  6    incomplete: rows were written but pages failed for good; the journal is kept and --resume\n"
      "       fetches exactly what is missing\n"
      "  130  interrupted by Ctrl-C or SIGTERM: the rows so far stay whole; go on with --resume\n");
  cmd->add_option("--out", o->out, "Result file to create (cp932 CSV)")->required()->take_last()->check(FileName());
  AddSelectionOptions(*cmd, o->selection);
  AddSiteOptions(*cmd, o->site);
  cmd->add_option("--failed", o->failed, "Write the addresses of the pages that failed for good (and of the businesses removed\n"
                  "since they were listed) to this file")
      ->take_last();
  cmd->add_option("--db", o->db, "Reference database to read instead of the shipped one")->take_last();
  cmd->add_flag("--resume", o->resume, "Go on with the interrupted run of --out, from its journal (FILE.krvjob)");
  cmd->add_flag("--force", o->force, "Start anew even when --out has the journal of an interrupted run");
  cmd->add_flag("--all-pages", o->all_pages, "Follow every listing page of a pair to the listing's end, not only the first");
  cmd->add_option("--page-cap", o->page_cap,
                  "With --all-pages: at most this many listing pages per pair (default " + std::to_string(o->page_cap) +
                      ")")
      ->type_name("N")
      ->take_last()
      ->check(WholeNumberFrom(1, "pages"));
  cmd->add_option("--skip-known", o->skip_known,
                  "Earlier result files: businesses they hold are neither downloaded nor written")
      ->expected(1, -1);
  cmd->add_option("--gone", o->gone,
                  "With --skip-known: write the rows of the earlier files whose businesses the pairs read to their\n"
                  "end no longer list (closed or moved) to this file, like the result file")
      ->take_last()
      ->check(FileName());
  cmd->add_flag("--workbook", o->workbook, "Also write FILE.xlsx beside the result file when the run ends with rows");
  cmd->add_flag("--no-duplicates", o->no_duplicates, "Write a business listed under several kinds only once");
  cmd->add_option("--encoding", o->encoding, "Encoding of the result file: cp932 (default) or utf8 (with BOM)")
      ->take_last()
      ->check(CLI::IsMember({"cp932", "utf8"}));
  cmd->add_option("--pace", o->pace,
                  "When the pause is counted: answer (default: after each answer, slowing down with the site) or\n"
                  "start (from the start of the previous request, one request at a time)")
      ->take_last()
      ->check(CLI::IsMember({"answer", "start"}));
  cmd->add_option("--wait-for-site", o->wait_for_site_minutes,
                  "When the site stops answering during a run, wait this many minutes for it to come back\n"
                  "(default 60; 0 ends the run at once). One page's tries together end after " +
                      std::to_string(kPageDeadlineS) + " s")
      ->type_name("MINUTES")
      ->take_last()
      ->check(WholeNumberFrom(0, "minutes"));
  cmd->add_flag("--csv-guard", o->csv_guard,
                "Write a value beginning with =, +, -, @, tab or CR with a leading ' (against formula injection)");
  cmd->callback([o] { SetExitCode(RunHarvestCommand(*o)); });
});

}  // namespace
}  // namespace korvel::cli
