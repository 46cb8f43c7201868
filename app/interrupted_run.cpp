/*
 * Asks whether an interrupted run can go on for a result file, and picks the refusals the user
 * should hear about.
 */
#include "app/interrupted_run.h"

#include "app/failure_text.h"
#include "harvest/run_journal.h"

namespace korvel::app {

ResumeAnswer ProbeInterruptedRun(const std::filesystem::path& csv_path, const std::optional<std::string>& selection_key,
                                 const std::string& site_root) {
  ResumeRequest request;
  request.result_file = csv_path;
  // The journal's path is derived from the result file's, so the two must stay together.
  request.journal = JournalPathFor(csv_path);
  request.site_root = site_root;
  request.selection_key = selection_key;
  return ProbeResume(request);
}

QString RefusalWorthSaying(const ResumeAnswer& answer) {
  if (answer.kind != ResumeAnswerKind::Refused) return QString();
  switch (answer.refusal->kind) {
    // These three give an empty string, which tells the caller to say nothing; a shortened result
    // file, for example, is reported.
    case ResumeRefusalKind::NoStartedRun:
    case ResumeRefusalKind::UnreadableJournal:
    case ResumeRefusalKind::OtherSelection: return QString();
    default: break;
  }
  return QStringLiteral("前回中断した取得処理は続きから取得できません。\n（%1）").arg(ResumeRefusalText(*answer.refusal));
}

}  // namespace korvel::app
