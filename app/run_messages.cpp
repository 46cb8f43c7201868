/*
 * Turns the facts of a run into the Japanese text the user reads: the message box at the end, the
 * one-line summary, and the texts for waits, time left and durations. EndOfRunMessage and
 * SummaryOf each switch on the report's outcome and must be given the same report and facts, or
 * the box and the line could disagree about whether the run can be resumed. The helpers build
 * single lines and return an empty string or list when they have nothing to say, and Joined drops
 * the empty ones. The functions keep no state, so they can be called in any order.
 */
#include "app/run_messages.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/failure_text.h"

namespace korvel::app {
namespace {

// How many failed pages a message names before it only counts the rest.
constexpr int kFailedPagesNamed = 3;

// Detail leaves the switch for the final return, so a value outside the enumerators also gets a
// text instead of running off the end.
QString PageKindText(korvel::PageKind kind) {
  switch (kind) {
    case korvel::PageKind::Category: return QStringLiteral("件数ページ");
    case korvel::PageKind::Listing: return QStringLiteral("一覧ページ");
    case korvel::PageKind::Detail: break;
  }
  return QStringLiteral("詳細ページ");
}

// "取得できなかったページ：3件" and the first few, each with its pair and reason.
QString FailedPagesText(const korvel::RunReport& report) {
  QStringList lines{QStringLiteral("取得できなかったページ：%1件").arg(report.failed_pages)};
  // The list may hold fewer entries than the limit, so the smaller of the two bounds the loop.
  const int named = std::min<int>(kFailedPagesNamed, static_cast<int>(report.failed_page_list.size()));
  for (int i = 0; i < named; ++i) {
    const korvel::FailedPage& page = report.failed_page_list[static_cast<std::size_t>(i)];
    // The three texts go in through a single arg call, which replaces the markers in one pass.
    // With chained calls, a "%2" inside a pair label would be taken for a marker.
    lines << QStringLiteral("・%1（%2、%3）").arg(QString::fromStdString(page.pair_label), PageKindText(page.kind), PageFailureText(page.failure));
  }
  // The rest is counted from the list, while the headline uses failed_pages. With 5 entries in the
  // list, 3 are named and the last line says ほか2件.
  if (static_cast<int>(report.failed_page_list.size()) > named)
    lines << QStringLiteral("ほか%1件").arg(static_cast<int>(report.failed_page_list.size()) - named);
  return lines.join(QLatin1Char('\n'));
}

QString RowsLine(const korvel::RunReport& report) {
  QString line = QStringLiteral("保存した件数：%1件").arg(RowsInFile(report));
  // The file holds more than this run wrote, so this run's share is told apart: 120 rows in the
  // file and 30 written give 保存した件数：120件（今回 30件）. When the two are equal the addition would only
  // repeat the number.
  if (report.rows_in_file > report.rows_written)
    line += QStringLiteral("（今回 %1件）").arg(report.rows_written);
  // Listed, then gone from the site before its page was read.
  if (!report.removed_page_list.empty())
    line += QStringLiteral("\n一覧に載っていたが削除されていた施設：%1件").arg(static_cast<int>(report.removed_page_list.size()));
  // The site's count ran ahead of a listing read to its end.
  if (report.entries.stale > 0)
    line += QStringLiteral("\n件数表示が一覧より多かった分（一覧は最後まで取得済み）：%1件").arg(report.entries.stale);
  return line;
}

// Callers ask ReportsKnown first; without that check a run with nothing known beforehand would
// show a line of zeros.
QString KnownLine(const korvel::RunReport& report) {
  QString line = QStringLiteral("取得済みとして除いた施設：%1件、新しく見つかった施設：%2件")
                     .arg(report.skipped_known)
                     .arg(report.rows_written);
  // The count of closed businesses is told only when it was asked for and its output was written.
  // After an error DeliveryProblems tells the failure instead, so the two never contradict each
  // other.
  if (report.gone_asked && !report.gone_error) {
    line += QStringLiteral("、掲載終了の施設：%1件").arg(report.gone_rows);
    if (report.pairs_not_judged > 0)
      line += QStringLiteral("\n（最後まで読めなかった %1 の組み合わせは掲載終了を判定していません）").arg(report.pairs_not_judged);
    if (report.businesses_not_judged > 0)
      line += QStringLiteral("\n（掲載終了を判定できなかった取得済みの施設：%1件）").arg(report.businesses_not_judged);
  }
  return line;
}

// What the run delivered beside the result file and could not write.
QStringList DeliveryProblems(const korvel::RunReport& report) {
  // The two outputs fail independently, so both lines can appear. An empty list means neither
  // reported an error, and appending it adds nothing to the details.
  QStringList lines;
  if (report.gone_error)
    lines << QStringLiteral("掲載終了の施設を保存できませんでした。%1").arg(FileFailureText(*report.gone_error));
  if (report.map_error)
    lines << QStringLiteral("地図ファイルを保存できませんでした。%1").arg(FileFailureText(*report.map_error));
  return lines;
}

// Asking for closed businesses is enough by itself: their count is worth telling even when no
// known business was skipped.
bool ReportsKnown(const korvel::RunReport& report) { return report.skipped_known > 0 || report.gone_asked; }

QString TimeLine(const korvel::RunReport& report) {
  return QStringLiteral("所要時間：%1").arg(DurationText(report.seconds_taken));
}

// The address the run tried last and why it failed.
QString UnreachableDetails(const korvel::RunReport& report) {
  // The page that found the site away; else the last page that failed.
  std::string address = report.unreachable_address;
  if (address.empty() && !report.failed_page_list.empty()) address = report.failed_page_list.back().address;
  // Either line can be missing. With neither, the join gives an empty string, which Joined later
  // removes from the details.
  QStringList lines;
  if (!address.empty()) lines << QStringLiteral("接続先：%1").arg(QString::fromStdString(address));
  if (report.last_failure) lines << QStringLiteral("理由：%1").arg(PageFailureText(*report.last_failure));
  return lines.join(QLatin1Char('\n'));
}

// The values are matched to the request's members by position, here and in the other braced
// returns, so a change to the order of those members must be carried through each of them.
MessageBoxRequest Warning(const QString& text, const QString& details) {
  return {text, QString(), MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, true, details};
}

// The options dialog's label of the choice that reads every listing page.
QString AllPagesOption() { return QStringLiteral("すべての一覧ページを取得する"); }

// A refusal to resume outweighs can_go_on. WayOn tests the refusal first too, so the short texts
// and the details give the same answer.
bool GoesOn(const korvel::RunReport& report, const RunEndFacts& facts) {
  return facts.can_go_on && !report.resume_refusal;
}

// The listed businesses on listing pages the run did not read, and how to get them.
QString UnreadLine(const korvel::RunReport& report) {
  const korvel::EntryTally& t = report.entries;
  // The empty result is a signal: CompletedMessage tests for it, and MissingLines filters it out.
  if (t.unread <= 0) return {};
  // The way to get the rest depends on the setting. With all pages already asked for, only the
  // page cap can have held entries back, so pointing to the option would not help.
  if (report.all_pages)
    return QStringLiteral("掲載%1件のうち%2件は、一覧ページの上限（1つの組み合わせにつき%3ページ）より後にあり、取得していません。")
        .arg(t.listed).arg(t.unread).arg(report.page_cap);
  return QStringLiteral("掲載%1件のうち%2件は2ページ目以降にあり、取得していません。オプションの「%3」で取得できます。")
      .arg(t.listed).arg(t.unread).arg(AllPagesOption());
}

// What the listings named and the file lacks, a line for each reason; the
// unread listing pages only when the message does not say them already.
QStringList MissingLines(const korvel::RunReport& report, bool with_unread) {
  // CompletedMessage passes false for with_unread because it has put that line into the message
  // text; the other callers pass true, so the line appears in their details.
  const korvel::EntryTally& t = report.entries;
  QStringList lines;
  // While pairs are still open, the listed count covers only what was read, so the wording must
  // not present it as the site's whole count.
  if (t.listed > 0)
    lines << (report.open_pairs > 0 ? QStringLiteral("取得した範囲で掲載されていた施設：%1件")
                                    : QStringLiteral("サイトに掲載されていた施設：%1件"))
                 .arg(t.listed);
  if (with_unread) lines << UnreadLine(report);
  if (t.failed > 0) lines << QStringLiteral("詳細ページを取得できなかった施設：%1件").arg(t.failed);
  if (t.left_out > 0) lines << QStringLiteral("除いた施設（取得済み・重複など）：%1件").arg(t.left_out);
  if (t.NotReached() > 0)
    lines << QStringLiteral("一覧ページを取得できなかったため、取得していない施設：%1件").arg(t.NotReached());
  if (report.open_pairs > 0)
    lines << QStringLiteral("最後まで取得していない組み合わせ（市区町村と業種）：%1件").arg(report.open_pairs);
  // UnreadLine may have added an empty string above. It is taken out here so that the returned
  // list holds only real lines.
  lines.removeAll(QString());
  return lines;
}

// Whether and how 取得開始 with the same file goes on: never when the journal
// no longer fits the file (another program changed it, or it records no run).
QString WayOn(const korvel::RunReport& report, const RunEndFacts& facts, const QString& goes_on) {
  // The refusal is tested before can_go_on, so the caller's goes_on text is never shown beside a
  // statement that the run cannot be resumed.
  if (report.resume_refusal)
    return QStringLiteral("保存先のファイルが途中経過の記録と合わないため（取得中に他のプログラムが変更した場合など）、"
                          "続きから取得することはできません。別の保存先を選ぶか、最初から取得し直してください。\n（%1）")
        .arg(ResumeRefusalText(*report.resume_refusal));
  return facts.can_go_on ? goes_on : QString();
}

QString GoesOnText() { return QStringLiteral("同じ保存先で「取得開始」を押すと、続きから取得できます。"); }

// A finished run whose journal could not be removed says where it was left.
QString JournalLeftOver(const korvel::RunReport& report) {
  // Only CompletedMessage adds this line, since a run that ended otherwise may still need its
  // journal in order to resume.
  if (!report.journal_removal_error) return {};
  return QStringLiteral("途中経過のファイルを削除できませんでした。手動で削除してください。\n%1")
      .arg(FileFailureText(*report.journal_removal_error));
}

// Takes the list by value, so the removal works on a copy. A null QString compares equal to an
// empty one, so both kinds are dropped and leave no blank lines in the details.
QString Joined(QStringList lines) {
  lines.removeAll(QString());
  return lines.join(QLatin1Char('\n'));
}

// "サイトへのアクセスができませんでした。" and what the file kept, then the way on.
QString UnreachableText(const korvel::RunReport& report, const RunEndFacts& facts, const QString& what_happened) {
  // The caller supplies only the first sentence; what was kept and what to do next are worded the
  // same for each cause that comes through here.
  const int rows = RowsInFile(report);
  QString text = what_happened + QLatin1Char('\n');
  text += rows > 0 ? QStringLiteral("それまでに取得した%1件はファイルに保存されています。\n").arg(rows)
                   : QStringLiteral("ファイルに保存した施設はありません。\n");
  // This advice needs both a resumable journal and no refusal. Otherwise the user is told to run
  // again, and WayOn gives the reason for a refusal in the details.
  text += GoesOn(report, facts)
              ? QStringLiteral("しばらく時間を置いてから、同じ保存先で「取得開始」を押すと続きから取得できます。")
              : QStringLiteral("しばらく時間を置いてから再度実行してください。");
  return text;
}

MessageBoxRequest UnreachableMessage(const korvel::RunReport& report, const RunEndFacts& facts) {
  // WayOn gets an empty goes_on text because UnreachableText already gives that advice in the
  // message. A refusal is still explained here.
  const QString details = Joined(QStringList{RowsLine(report)} << MissingLines(report, true)
                                                               << WayOn(report, facts, {}) << UnreachableDetails(report));
  // The proxy message does not pass through UnreachableText: waiting would not mend a wrong
  // setting, so it points to the options. The rows kept are then found only in the details,
  // through RowsLine.
  if (report.unreachable_reason == korvel::UnreachableReason::ProxyFailed)
    return Warning(QStringLiteral("プロキシサーバーを経由してサイトにアクセスできませんでした。\n"
                                  "オプションの「プロキシ」の設定を確認してください。"),
                   details);
  if (report.unreachable_reason == korvel::UnreachableReason::LayoutChanged)
    return Warning(UnreachableText(report, facts,
                                   QStringLiteral("サイトのページの構成が変わったため、取得を止めました。\n"
                                                  "詳細に、どの種類のページのどの部分が読めなくなったかを示します。")),
                   details);
  if (report.unreachable_reason == korvel::UnreachableReason::PagesNotKnown)
    return Warning(UnreachableText(report, facts,
                                   QStringLiteral("サイトが想定と異なるページを返したため、取得を続けられませんでした。\n"
                                                  "メンテナンス中、アクセス制限、またはページの構成が変わった可能性があります。")),
                   details);
  // Any other reason ends here with the general wording, so a newly added reason still gets a
  // message.
  return Warning(UnreachableText(report, facts, QStringLiteral("サイトへのアクセスができませんでした。")), details);
}

MessageBoxRequest CompletedMessage(const korvel::RunReport& report) {
  QString text = QStringLiteral("情報の取得が完了しました。\n");
  // A list read only in part is said in the message itself, not only in its details.
  if (const QString unread = UnreadLine(report); !unread.isEmpty()) text += unread + QLatin1Char('\n');
  QStringList details{RowsLine(report)};
  if (ReportsKnown(report)) details << KnownLine(report);
  // The false keeps the unread line from appearing twice, as it is already in the text above.
  details << MissingLines(report, false) << DeliveryProblems(report) << JournalLeftOver(report)
          << TimeLine(report);
  // The YesNo buttons carry meaning beyond this box: MainWindow::finishRun takes them as the sign
  // that the message offers to open the result file, and opens it on Yes. No is the preset answer.
  return {text + QStringLiteral("保存したファイルを開きますか？"), QStringLiteral("処理確認"), MsgIcon::Question,
          MsgButtons::YesNo, MsgResult::No, true, Joined(details)};
}

MessageBoxRequest IncompleteMessage(const korvel::RunReport& report, const RunEndFacts& facts) {
  QStringList details{RowsLine(report)};
  if (ReportsKnown(report)) details << KnownLine(report);
  details << MissingLines(report, true);
  // Without this test a run with no failed pages would show a headline counting 0.
  if (report.failed_pages > 0) details << FailedPagesText(report);
  // The text for going on differs from GoesOnText because here only the failed pages are fetched
  // again.
  details << WayOn(report, facts,
                   QStringLiteral("同じ保存先で「取得開始」を押すと、取得できなかったページだけを取得し直します。"))
          << DeliveryProblems(report) << TimeLine(report);
  return {QStringLiteral("取得は終わりましたが、取得できなかったページがあります。\n保存したファイルを開きますか？"),
          QStringLiteral("処理確認"), MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No, true, Joined(details)};
}

}  // namespace

// Takes the larger count so that the total never falls below what this run wrote: 0 in the file
// and 12 written give 12, while 120 and 30 give 120.
int RowsInFile(const korvel::RunReport& report) { return std::max(report.rows_in_file, report.rows_written); }

// Failed leaves the switch for the general error at the end, as would an outcome without a case of
// its own.
MessageBoxRequest EndOfRunMessage(const korvel::RunReport& report, const RunEndFacts& facts) {
  switch (report.outcome) {
    case korvel::RunOutcome::Completed: return CompletedMessage(report);
    case korvel::RunOutcome::Incomplete: return IncompleteMessage(report, facts);
    case korvel::RunOutcome::NothingFound: {
      QStringList details;
      // Finding nothing new can mean that the businesses were already known, so the skipped count
      // is told here as well.
      if (ReportsKnown(report)) details << KnownLine(report);
      details << MissingLines(report, true) << DeliveryProblems(report) << TimeLine(report);
      return {QStringLiteral("該当する情報は見つかりませんでした。"), QStringLiteral("検索終了"), MsgIcon::Information,
              MsgButtons::Ok, MsgResult::Ok, true, Joined(details)};
    }
    case korvel::RunOutcome::Cancelled:
      return {QStringLiteral("取得を中断しました。\n保存済みの%1件はファイルに残っています。").arg(RowsInFile(report)),
              QStringLiteral("中断"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true,
              Joined(MissingLines(report, true) << WayOn(report, facts, GoesOnText()))};
    case korvel::RunOutcome::FailedPages:
      // Not "nothing found": the site answered with errors, so the area may well have businesses.
      return Warning(QStringLiteral("サイトがエラーを返したため、情報を取得できませんでした。\n"
                                    "取得できなかったページ：%1件\n"
                                    "しばらく時間を置いてから再度実行してください。")
                         .arg(report.failed_pages),
                     Joined(QStringList{FailedPagesText(report)} << MissingLines(report, true)
                                                                 << WayOn(report, facts, GoesOnText())));
    case korvel::RunOutcome::Unreachable: return UnreachableMessage(report, facts);
    case korvel::RunOutcome::FileError:
      // The first entry is empty when no file error was recorded, and Joined then drops it. The
      // rows line stays, since rows saved before the failure still count.
      return Warning(
          QStringLiteral("取得情報をファイルに保存できませんでした。\n保存先の空き容量と書き込み権限を確認してください。"),
          Joined({report.file_error ? FileFailureText(*report.file_error) : QString(), RowsLine(report),
                  WayOn(report, facts, GoesOnText())}));
    case korvel::RunOutcome::Failed:
      break;
  }
  return {report.run_error ? RunFailureText(*report.run_error) : QStringLiteral("取得中にエラーが起きました。"),
          QString(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, true, {}};
}

// The preset answer is Yes, unlike the question about opening the file, because without an address
// no run can get further. MainWindow::finishRun opens the options on Yes.
MessageBoxRequest NoSiteMessage(const QString& demo_root) {
  return {QStringLiteral("接続先のサイトが設定されていません。\n"
                         "「オプション」の「接続先」にサイトのアドレスを入力してください。\n"
                         "オプションを開きますか？"),
          QStringLiteral("接続先未設定"), MsgIcon::Warning, MsgButtons::YesNo, MsgResult::Yes, true,
          QStringLiteral("このプログラムに組み込まれたアドレス %1 は、動作確認用のローカルのサイトです。").arg(demo_root)};
}

namespace {

// Why the site could not be reached, in the status line's words: as a reason
// (「…ため中断」) and as a sentence of its own.
struct Cause {
  // A clause without an ending, to be followed by ため: サイトが応答しない becomes サイトが応答しないため中断：3件を保存済み.
  QString because;
  // Stands alone as the whole status line, used when no row was kept and the run cannot go on.
  QString said;
};

Cause UnreachableCause(const korvel::RunReport& report) {
  // Without a recorded failure the error is None, which matches none of the tests below and ends
  // at the general wording.
  const korvel::DownloadError error =
      report.last_failure ? report.last_failure->download.kind : korvel::DownloadError::None;
  // The proxy is tested before site_answered, so a proxy that fails midway is not reported as a
  // silent site.
  if (report.unreachable_reason == korvel::UnreachableReason::ProxyFailed) {
    if (error == korvel::DownloadError::ProxyAuth)
      return {QStringLiteral("プロキシサーバーが認証を求めた"), QStringLiteral("プロキシサーバーが認証を求めたため取得できませんでした")};
    return {QStringLiteral("プロキシサーバーに接続できない"), QStringLiteral("プロキシサーバーに接続できませんでした")};
  }
  // A site that answered earlier in the run has gone away, whatever the last try met.
  if (report.site_answered) return {QStringLiteral("サイトが応答しない"), QStringLiteral("サイトが応答しませんでした")};
  // Reached only when the site never answered in this run, which is when a wrong address or a
  // refused connection is a useful explanation.
  if (error == korvel::DownloadError::Dns)
    return {QStringLiteral("サイトのアドレスが見つからない"), QStringLiteral("サイトのアドレスが見つかりませんでした")};
  if (error == korvel::DownloadError::Refused)
    return {QStringLiteral("サイトが接続を受け付けない"), QStringLiteral("サイトが接続を受け付けませんでした")};
  return {QStringLiteral("サイトが応答しない"), QStringLiteral("サイトが応答しませんでした")};
}

}  // namespace

RunSummary SummaryOf(const korvel::RunReport& report, const RunEndFacts& facts) {
  const int rows = RowsInFile(report);
  const QString took = DurationText(report.seconds_taken);
  // Worked out once, so that the cases below agree on whether to mention 取得開始.
  const bool goes_on = GoesOn(report, facts);
  const QString go_on = goes_on ? QStringLiteral("（取得開始で続きから取得できます）") : QString();
  switch (report.outcome) {
    case korvel::RunOutcome::Completed: {
      QString text = QStringLiteral("完了：%1件を保存しました（%2）").arg(rows).arg(took);
      // The plain sentence is replaced, not extended, because new businesses matter more than the
      // file's total here. With 5 written, 2 closed and 40 skipped, the line names 5, 2 and 40. If
      // the closed businesses could not be written, the next branch still reports the skipped
      // ones.
      if (report.gone_asked && !report.gone_error)
        text = QStringLiteral("完了：新しい施設 %1件、掲載終了 %2件（取得済み %3件を除外、%4）")
                   .arg(report.rows_written).arg(report.gone_rows).arg(report.skipped_known).arg(took);
      else if (report.skipped_known > 0)
        text = QStringLiteral("完了：新しい施設 %1件を保存（取得済み %2件を除外、%3）").arg(report.rows_written).arg(report.skipped_known).arg(took);
      // Added to whichever sentence was chosen above, so a list read only in part never looks
      // complete on the status line.
      if (report.entries.unread > 0)
        text += (report.all_pages ? QStringLiteral("。上限より後の一覧ページの%1件は取得していません")
                                 : QStringLiteral("。2ページ目以降の%1件は取得していません"))
                    .arg(report.entries.unread);
      return {text};
    }
    case korvel::RunOutcome::Incomplete:
      return {QStringLiteral("%1件を保存、取得できなかったページ：%2件").arg(rows).arg(report.failed_pages) +
                  (goes_on ? QStringLiteral("（取得開始で取得し直せます）") : QString()),
              true};
    case korvel::RunOutcome::NothingFound:
      return {QStringLiteral("該当なし（%1）").arg(took)};
    case korvel::RunOutcome::Cancelled:
      return {QStringLiteral("中断：%1件を保存済み").arg(rows) + go_on};
    case korvel::RunOutcome::Unreachable:
      // Not a count of failed pages: the site was away, and what was kept is what matters.
      if (report.unreachable_reason == korvel::UnreachableReason::LayoutChanged)
        return {QStringLiteral("サイトのページの構成が変わったため中断：%1件を保存済み").arg(rows) + go_on, true};
      if (report.unreachable_reason == korvel::UnreachableReason::PagesNotKnown)
        return {QStringLiteral("サイトのページが想定と異なるため中断：%1件を保存済み").arg(rows) + go_on, true};
      // With nothing kept and no way on, a count of 0 would say nothing, so the cause stands
      // alone. A resumable run with 0 rows takes the longer form below, since its hint to go on is
      // still needed.
      if (rows == 0 && !goes_on) return {UnreachableCause(report).said, true};
      return {UnreachableCause(report).because + QStringLiteral("ため中断：%1件を保存済み").arg(rows) + go_on, true};
    case korvel::RunOutcome::FailedPages:
      return {QStringLiteral("取得できなかったページ：%1件").arg(report.failed_pages) +
                  (goes_on ? QStringLiteral("（取得開始で取得し直せます）") : QString()),
              true};
    case korvel::RunOutcome::FileError:
      return {QStringLiteral("ファイルに保存できませんでした"), true};
    case korvel::RunOutcome::Failed:
      break;
  }
  return {QStringLiteral("取得を続けられませんでした"), true};
}

QString WaitText(const korvel::WaitNotice& wait) {
  switch (wait.reason) {
    case korvel::WaitReason::SiteAway:
      // Up to 59 the waited time is shown in seconds; from 60 on it is shown in minutes, so 120
      // reads 2分.
      return QStringLiteral("サイトが応答しません。再接続を待っています（%1経過、次の確認まで%2秒）")
          .arg(wait.seconds_waited < 60 ? QStringLiteral("%1秒").arg(wait.seconds_waited)
                                        : QStringLiteral("%1分").arg(wait.seconds_waited / 60))
          .arg(wait.seconds_left);
    case korvel::WaitReason::RetryAfter:
      return QStringLiteral("サイトの指示で待機しています。再開まで %1").arg(DurationText(wait.seconds_left));
    case korvel::WaitReason::Retry:
      break;
  }
  // Retry leaves the switch for this text, which also serves any reason without a case of its own.
  return QStringLiteral("再試行まで %1（%2回目）").arg(DurationText(wait.seconds_left)).arg(wait.try_number);
}

QString TimeLeftText(int seconds) {
  // A negative value ends here as well. RunController::secondsLeft returns -1 when it has no
  // estimate, so a caller must sort that out first or it would read as less than a minute.
  if (seconds < 60) return QStringLiteral("残り1分未満");
  // Rounds up, so the estimate does not promise too little: 60 gives 1, 61 gives 2, and 3541 gives
  // 60, which is shown as 1時間0分.
  const int minutes = (seconds + 59) / 60;
  if (minutes < 60) return QStringLiteral("残り約%1分").arg(minutes);
  return QStringLiteral("残り約%1時間%2分").arg(minutes / 60).arg(minutes % 60);
}

QString DurationText(double seconds) {
  // Negative input counts as 0. Rounding comes before the split into units, so 59.6 becomes 60 and
  // reads 1分00秒, never 60秒.
  const long long total = std::llround(std::max(seconds, 0.0));
  const long long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
  // From one hour on the seconds are dropped: 3725 splits into 1, 2 and 5 and reads 1時間02分. The
  // smaller unit is padded to two digits with zeros.
  if (hours > 0) return QStringLiteral("%1時間%2分").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
  if (minutes > 0) return QStringLiteral("%1分%2秒").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1秒").arg(rest);
}

}  // namespace korvel::app
