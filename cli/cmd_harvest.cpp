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
#include "cli/harvest_options.h"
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
#include "harvest/resume_probe.h"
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






// The interrupted run's own selection and options, from its journal: only
// the run options given must be the journal's.
std::optional<ExitCode> PrepareResume(const HarvestOptions& o, RunInputs& inputs) {
  if (o.selection.Given()) return UsageError("--resume takes the areas and kinds from the journal; give none");
  inputs.options_given = o.run_options_given;
  ResumeRequest request = ResumeRequestFor(inputs);
  request.check_lock = true;
  const ResumeAnswer answer = ProbeResume(request);
  const std::string no_run = "there is no interrupted run to resume for " + o.out + " (no readable " +
                             platform::PathToUtf8(inputs.journal_path) + ")";
  switch (answer.kind) {
    case ResumeAnswerKind::None: return UsageError(no_run);
    case ResumeAnswerKind::Held: return OutputError("another run is writing " + o.out);
    case ResumeAnswerKind::Refused:
      if (answer.refusal->kind == ResumeRefusalKind::NoStartedRun) return UsageError(no_run);
      return UsageError("cannot resume: " + ResumeRefusalText(*answer.refusal) + "; the file is left as it is");
    case ResumeAnswerKind::Resumable: break;
  }
  inputs.resume = true;
  return std::nullopt;
}

// The run that writes the file keeps its journal, and an interrupted run's
// journal is replaced only when asked: the new run replaces an old one only
// once it holds the file. A journal killed before it held its work list, or
// that is no journal, has nothing to go on with.
std::optional<ExitCode> CheckNoRunLeft(const HarvestOptions& o, const RunInputs& inputs) {
  ResumeRequest request = ResumeRequestFor(inputs);
  request.check_lock = true;
  const ResumeAnswer answer = ProbeResume(request);
  if (answer.kind == ResumeAnswerKind::Held) return OutputError("another run is writing " + o.out);
  if (o.force || answer.kind == ResumeAnswerKind::None) return std::nullopt;
  const std::string journal = platform::PathToUtf8(inputs.journal_path);
  if (answer.kind == ResumeAnswerKind::Resumable)
    return UsageError("an interrupted run of " + o.out + " can be resumed (" + journal +
                      "); use --resume to go on with it or --force to start anew");
  const ResumeRefusalKind why = answer.refusal->kind;
  if (why == ResumeRefusalKind::NoStartedRun || why == ResumeRefusalKind::UnreadableJournal) return std::nullopt;
  return UsageError("an interrupted run of " + o.out + " left its journal (" + journal +
                    "), which cannot go on: " + ResumeRefusalText(*answer.refusal) + "; use --force to start anew");
}

// The areas, kinds and work list from the reference database.
std::optional<ExitCode> ReadRunSelection(const HarvestOptions& o, RunInputs& inputs, std::vector<WorkItem>& work_list) {
  const std::filesystem::path db_path = o.db.empty() ? DatabasePath() : platform::PathFromUtf8(o.db);
  Database connection;
  if (!connection.SetUp(db_path, Database::Access::ReadOnly))
    return UsageError("the reference database " + platform::PathToUtf8(db_path) + " is missing");
  try {
    Selection selection;
    if (auto err = ReadSelection(o.selection, connection, selection)) return UsageError(*err);
    std::vector<std::string> codes;
    for (const CategoryNode& kind : selection.kinds) codes.push_back(kind.code);
    work_list = ReadWorkList(connection, selection.areas);
    inputs.selection_key = SelectionKey(work_list, codes, inputs.options);
    inputs.kinds = std::move(selection.kinds);
  } catch (const DbError& e) {
    return UsageError(DatabaseProblem(e, db_path));
  }
  return std::nullopt;
}

std::optional<ExitCode> PrepareNewRun(const HarvestOptions& o, RunInputs& inputs, std::vector<WorkItem>& work_list) {
  if (auto err = CheckSelectionOptions(o.selection)) return UsageError(*err);
  if (auto err = CheckKnownFiles(inputs.options.skip_known, o.out)) return UsageError(*err);
  if (auto err = CheckGoneFile(inputs.options, o.out)) return UsageError(*err);
  if (auto refused = CheckNoRunLeft(o, inputs)) return refused;
  return ReadRunSelection(o, inputs, work_list);
}

// What the worker reads of the command line and the site options.
RunInputs InputsOf(const HarvestOptions& o, const Connection& connection) {
  RunInputs inputs;
  inputs.options = RunOptionsOf(o);
  inputs.csv_path = platform::PathFromUtf8(o.out);
  inputs.journal_path = JournalPathFor(inputs.csv_path);
  inputs.site_root = connection.site_root;
  inputs.proxy = connection.proxy;
  // The same pauses, retry waits and site waits as listing and counts.
  inputs.TakePauses(ReadSiteSettings());
  return inputs;
}

// The run on the worker's thread until it ends or Ctrl-C stops it; the report it ended with.
RunReport RunOnWorker(RunInputs inputs, std::vector<WorkItem> work_list) {
  CliHost host(std::move(work_list));
  HarvestWorker worker(host, std::move(inputs));
  {
    InterruptionScope stop_ends_the_run([&worker] { worker.Terminate(); });
    worker.Start();
    worker.WaitFor();
  }
  return host.Report();
}


ExitCode RunHarvestCommand(const HarvestOptions& o) {
  Connection connection_chosen;
  if (auto err = ApplySiteOptions(o.site, connection_chosen)) return UsageError(*err);
  RunInputs inputs = InputsOf(o, connection_chosen);
  std::vector<WorkItem> work_list;
  if (auto refused = o.resume ? PrepareResume(o, inputs) : PrepareNewRun(o, inputs, work_list)) return *refused;
  const auto started = std::chrono::steady_clock::now();
  const RunReport report = RunOnWorker(inputs, std::move(work_list));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  HarvestEnd end;
  end.out = o.out;
  end.failed = o.failed;
  end.journal_path = inputs.journal_path;
  end.resume = o.resume;
  end.skip_known_given = !inputs.options.skip_known.empty();
  end.seconds = seconds;
  end.connection = connection_chosen;
  return ReportHarvestEnd(report, end);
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
  AddFileOptions(*cmd, *o);
  AddRunOptions(*cmd, *o);
  AddSessionOptions(*cmd, *o);
  cmd->callback([o, cmd] {
    NoteRunOptionsGiven(*cmd, *o);
    SetExitCode(RunHarvestCommand(*o));
  });
});

}  // namespace
}  // namespace korvel::cli
