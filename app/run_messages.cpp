#include "app/run_messages.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "app/failure_text.h"

namespace korvel::app {
namespace {

// How many failed pages a message names before it only counts the rest.
constexpr int kFailedPagesNamed = 3;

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
  const int named = std::min<int>(kFailedPagesNamed, static_cast<int>(report.failed_page_list.size()));
  for (int i = 0; i < named; ++i) {
    const korvel::FailedPage& page = report.failed_page_list[static_cast<std::size_t>(i)];
    lines << QStringLiteral("・%1（%2、%3）").arg(QString::fromStdString(page.pair_label), PageKindText(page.kind), PageFailureText(page.failure));
  }
  if (static_cast<int>(report.failed_page_list.size()) > named)
    lines << QStringLiteral("ほか%1件").arg(static_cast<int>(report.failed_page_list.size()) - named);
  return lines.join(QLatin1Char('\n'));
}

QString RowsLine(const korvel::RunReport& report) {
  QString line = QStringLiteral("保存した件数：%1件").arg(RowsInFile(report));
  if (report.rows_in_file > report.rows_written)
    line += QStringLiteral("（今回 %1件）").arg(report.rows_written);
  // Listed, then gone from the site before its page was read.
  if (!report.removed_page_list.empty())
    line += QStringLiteral("\n一覧に載っていたが削除されていた施設：%1件").arg(static_cast<int>(report.removed_page_list.size()));
  return line;
}

QString KnownLine(const korvel::RunReport& report) {
  QString line = QStringLiteral("取得済みとして除いた施設：%1件、新しく見つかった施設：%2件")
                     .arg(report.skipped_known)
                     .arg(report.rows_written);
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
  QStringList lines;
  if (report.gone_error)
    lines << QStringLiteral("掲載終了の施設を保存できませんでした。%1").arg(FileFailureText(*report.gone_error));
  if (report.map_error)
    lines << QStringLiteral("地図ファイルを保存できませんでした。%1").arg(FileFailureText(*report.map_error));
  return lines;
}

bool ReportsKnown(const korvel::RunReport& report) { return report.skipped_known > 0 || report.gone_asked; }

QString TimeLine(const korvel::RunReport& report) {
  return QStringLiteral("所要時間：%1").arg(DurationText(report.seconds_taken));
}

// The address the run tried last and why it failed.
QString UnreachableDetails(const korvel::RunReport& report) {
  // The page that found the site away; else the last page that failed.
  std::string address = report.unreachable_address;
  if (address.empty() && !report.failed_page_list.empty()) address = report.failed_page_list.back().address;
  QStringList lines;
  if (!address.empty()) lines << QStringLiteral("接続先：%1").arg(QString::fromStdString(address));
  if (report.last_failure) lines << QStringLiteral("理由：%1").arg(PageFailureText(*report.last_failure));
  return lines.join(QLatin1Char('\n'));
}

MessageBoxRequest Warning(const QString& text, const QString& details) {
  return {text, QString(), MsgIcon::Warning, MsgButtons::Ok, MsgResult::Ok, true, details};
}

// Whether 取得開始 with the same file goes on: not when another program changed
// the file under the run, for then its journal no longer fits it.
QString ResumeHint(const korvel::RunReport& report, const QString& goes_on) {
  if (!report.resume_refusal) return goes_on;
  return QStringLiteral("保存先のファイルが取得中に他のプログラムによって変更されたため、続きから取得することはできません。"
                        "別の保存先を選ぶか、最初から取得し直してください。\n（%1）")
      .arg(ResumeRefusalText(*report.resume_refusal));
}

// A finished run whose journal could not be removed says where it was left.
QString JournalLeftOver(const korvel::RunReport& report) {
  if (!report.journal_removal_error) return {};
  return QStringLiteral("途中経過のファイルを削除できませんでした。手動で削除してください。\n%1")
      .arg(FileFailureText(*report.journal_removal_error));
}

}  // namespace

int RowsInFile(const korvel::RunReport& report) { return std::max(report.rows_in_file, report.rows_written); }

MessageBoxRequest EndOfRunMessage(const korvel::RunReport& report) {
  const QString resume_hint = QStringLiteral("同じ保存先で「取得開始」を押すと、続きから取得できます。");
  switch (report.outcome) {
    case korvel::RunOutcome::Completed: {
      QStringList details{RowsLine(report)};
      if (ReportsKnown(report)) details << KnownLine(report);
      details << DeliveryProblems(report) << JournalLeftOver(report) << TimeLine(report);
      details.removeAll(QString());
      return {QStringLiteral("情報の取得が完了しました。\n保存したファイルを開きますか？"), QStringLiteral("処理確認"),
              MsgIcon::Question, MsgButtons::YesNo, MsgResult::No, true, details.join(QLatin1Char('\n'))};
    }
    case korvel::RunOutcome::Incomplete: {
      QStringList details{RowsLine(report)};
      if (ReportsKnown(report)) details << KnownLine(report);
      details << FailedPagesText(report)
              << ResumeHint(report, QStringLiteral("同じ保存先で「取得開始」を押すと、取得できなかったページだけを取得し直します。"))
              << DeliveryProblems(report) << TimeLine(report);
      return {QStringLiteral("取得は終わりましたが、取得できなかったページがあります。\n保存したファイルを開きますか？"),
              QStringLiteral("処理確認"), MsgIcon::Warning, MsgButtons::YesNo, MsgResult::No, true,
              details.join(QLatin1Char('\n'))};
    }
    case korvel::RunOutcome::NothingFound: {
      QStringList details;
      if (ReportsKnown(report)) details << KnownLine(report);
      details << DeliveryProblems(report) << TimeLine(report);
      return {QStringLiteral("該当する情報は見つかりませんでした。"), QStringLiteral("検索終了"), MsgIcon::Information,
              MsgButtons::Ok, MsgResult::Ok, true, details.join(QLatin1Char('\n'))};
    }
    case korvel::RunOutcome::Cancelled:
      return {QStringLiteral("取得を中断しました。\n保存済みの%1件はファイルに残っています。").arg(RowsInFile(report)),
              QStringLiteral("中断"), MsgIcon::Information, MsgButtons::Ok, MsgResult::Ok, true, ResumeHint(report, resume_hint)};
    case korvel::RunOutcome::FailedPages:
      // Not "nothing found": the site answered with errors, so the area may well have businesses.
      return Warning(QStringLiteral("サイトがエラーを返したため、情報を取得できませんでした。\n"
                                    "取得できなかったページ：%1件\n"
                                    "しばらく時間を置いてから再度実行してください。")
                         .arg(report.failed_pages),
                     FailedPagesText(report));
    case korvel::RunOutcome::Unreachable:
      if (report.unreachable_reason == korvel::UnreachableReason::ProxyFailed)
        return Warning(QStringLiteral("プロキシサーバーを経由してサイトにアクセスできませんでした。\r\n"
                                      "オプションの「プロキシ」の設定を確認してください。"),
                       UnreachableDetails(report));
      if (report.unreachable_reason == korvel::UnreachableReason::PagesNotKnown)
        return Warning(QStringLiteral("サイトが想定と異なるページを返したため、取得を続けられませんでした。\n"
                                      "メンテナンス中、アクセス制限、またはページの構成が変わった可能性があります。\n"
                                      "しばらく時間を置いてから、同じ保存先で「取得開始」を押すと続きから取得できます。"),
                       UnreachableDetails(report));
      return Warning(QStringLiteral("サイトへのアクセスができませんでした。\r\nしばらく時間を置いてから再度実行してください。"),
                     UnreachableDetails(report));
    case korvel::RunOutcome::FileError:
      return Warning(
          QStringLiteral("取得情報をファイルに保存できませんでした。\n保存先の空き容量と書き込み権限を確認してください。"),
          (report.file_error ? FileFailureText(*report.file_error) : QString()) +
              (report.resume_refusal ? QStringLiteral("\n") + ResumeHint(report, {}) : QString()));
    case korvel::RunOutcome::Failed:
      break;
  }
  return {report.run_error ? RunFailureText(*report.run_error) : QStringLiteral("取得中にエラーが起きました。"),
          QString(), MsgIcon::Error, MsgButtons::Ok, MsgResult::Ok, true, {}};
}

MessageBoxRequest NoSiteMessage(const QString& demo_root) {
  return {QStringLiteral("接続先のサイトが設定されていません。\n"
                         "「オプション」の「接続先」にサイトのアドレスを入力してください。\n"
                         "オプションを開きますか？"),
          QStringLiteral("接続先未設定"), MsgIcon::Warning, MsgButtons::YesNo, MsgResult::Yes, true,
          QStringLiteral("このプログラムに組み込まれたアドレス %1 は、動作確認用のローカルのサイトです。").arg(demo_root)};
}

RunSummary SummaryOf(const korvel::RunReport& report) {
  const int rows = RowsInFile(report);
  const QString took = DurationText(report.seconds_taken);
  switch (report.outcome) {
    case korvel::RunOutcome::Completed:
      if (report.gone_asked && !report.gone_error)
        return {QStringLiteral("完了：新しい施設 %1件、掲載終了 %2件（取得済み %3件を除外、%4）")
                    .arg(report.rows_written).arg(report.gone_rows).arg(report.skipped_known).arg(took)};
      if (report.skipped_known > 0)
        return {QStringLiteral("完了：新しい施設 %1件を保存（取得済み %2件を除外、%3）").arg(report.rows_written).arg(report.skipped_known).arg(took)};
      return {QStringLiteral("完了：%1件を保存しました（%2）").arg(rows).arg(took)};
    case korvel::RunOutcome::Incomplete:
      return {QStringLiteral("%1件を保存、取得できなかったページ：%2件（取得開始で取得し直せます）").arg(rows).arg(report.failed_pages), true};
    case korvel::RunOutcome::NothingFound:
      return {QStringLiteral("該当なし（%1）").arg(took)};
    case korvel::RunOutcome::Cancelled:
      return {QStringLiteral("中断：%1件を保存済み（取得開始で続きから取得できます）").arg(rows)};
    case korvel::RunOutcome::Unreachable:
      if (report.unreachable_reason == korvel::UnreachableReason::PagesNotKnown)
        return {QStringLiteral("サイトのページが想定と異なるため中断：%1件を保存済み（取得開始で続きから取得できます）").arg(rows), true};
      [[fallthrough]];
    case korvel::RunOutcome::FailedPages:
      return {QStringLiteral("取得できなかったページ：%1件").arg(report.failed_pages), true};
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
      return QStringLiteral("サイトが応答しません。再接続を待っています（%1経過、次の確認まで%2秒）")
          .arg(wait.seconds_waited < 60 ? QStringLiteral("%1秒").arg(wait.seconds_waited)
                                        : QStringLiteral("%1分").arg(wait.seconds_waited / 60))
          .arg(wait.seconds_left);
    case korvel::WaitReason::RetryAfter:
      return QStringLiteral("サイトの指示で待機しています。再開まで %1").arg(DurationText(wait.seconds_left));
    case korvel::WaitReason::Retry:
      break;
  }
  return QStringLiteral("再試行まで %1（%2回目）").arg(DurationText(wait.seconds_left)).arg(wait.try_number);
}

QString TimeLeftText(int seconds) {
  if (seconds < 60) return QStringLiteral("残り1分未満");
  const int minutes = (seconds + 59) / 60;
  if (minutes < 60) return QStringLiteral("残り約%1分").arg(minutes);
  return QStringLiteral("残り約%1時間%2分").arg(minutes / 60).arg(minutes % 60);
}

QString DurationText(double seconds) {
  const long long total = std::llround(std::max(seconds, 0.0));
  const long long hours = total / 3600, minutes = total / 60 % 60, rest = total % 60;
  if (hours > 0) return QStringLiteral("%1時間%2分").arg(hours).arg(minutes, 2, 10, QLatin1Char('0'));
  if (minutes > 0) return QStringLiteral("%1分%2秒").arg(minutes).arg(rest, 2, 10, QLatin1Char('0'));
  return QStringLiteral("%1秒").arg(rest);
}

}  // namespace korvel::app
