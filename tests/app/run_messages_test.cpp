// What the window says at the end of a run, for each way a run can end, and
// how it words a wait and the time left.
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "app/failure_text.h"
#include "app/run_messages.h"
#include "common/encoding.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"

using namespace korvel::app;

namespace {

// Gives the rows of this run and the rows in the file different values, so a message that mixes
// them up fails: 12 written now on top of 8 earlier makes 20. The 65 seconds are what the tests
// expect to read as 1分05秒. Tests that need other counts overwrite these fields afterwards.
korvel::RunReport Report(korvel::RunOutcome outcome) {
  korvel::RunReport report;
  report.outcome = outcome;
  report.rows_written = 12;
  report.rows_in_file = 20;  // 8 from the session before a resume
  report.seconds_taken = 65;
  return report;
}

// The refusal of a journal whose result file was cut short under it.
korvel::ResumeRefusal Shorter() {
  // The refusal carries both figures, 0 found against 38625 expected, so the window can put the
  // reason into words itself. Tests look for 記録より短く in the details.
  korvel::ResumeRefusal refusal(korvel::ResumeRefusalKind::FileShorter, "r.csv");
  refusal.count = 0;
  refusal.expected = 38625;
  return refusal;
}

// Leaves the download part at its defaults, so the wording can only come from the status code.
korvel::PageFailure Status(long status) {
  korvel::PageFailure failure;
  failure.kind = korvel::PageFailureKind::HttpStatus;
  failure.http_status = status;
  return failure;
}

// Sets only the download error and leaves the failure's own kind at its default. The expected
// texts therefore rely on that default being worded from download.kind.
korvel::PageFailure Transport(korvel::DownloadError kind) {
  korvel::PageFailure failure;
  failure.download.kind = kind;
  return failure;
}

// The braces fill FailedPage by position: address, page kind, pair, failure. The page kind comes
// before the pair there, unlike in the parameter list. Every failed page gets the same address,
// which the unreachable row below expects to see in its details.
korvel::FailedPage Failed(const char* pair, korvel::PageKind kind, const korvel::PageFailure& failure) {
  return {"http://127.0.0.1:1/phonebook/x/", kind, pair, failure};
}

}  // namespace

// Test columns are stored through Qt's meta-type system, so the enums used as columns are declared
// to it. The macro has to stand at global scope, outside any namespace, and before the first
// addColumn or QFETCH of the type.
Q_DECLARE_METATYPE(korvel::RunOutcome)
Q_DECLARE_METATYPE(korvel::app::MsgIcon)
Q_DECLARE_METATYPE(korvel::app::MsgButtons)

class RunMessagesTest : public QObject {
  Q_OBJECT

 private slots:
  // Completed only when nothing failed; an incomplete run says what is missing
  // and that 取得開始 with the same file fetches it.
  void endOfRunMessage_data() {
    // The values streamed into each newRow are matched to these columns by position, and QFETCH
    // finds them by name and type. A new column needs a value in every row and a matching QFETCH
    // in endOfRunMessage.
    QTest::addColumn<korvel::RunOutcome>("outcome");
    QTest::addColumn<QString>("text");
    QTest::addColumn<MsgIcon>("icon");
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QStringList>("details");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("alert");
    // With 12 of 20 rows written now, both counts are expected. The one row here whose details
    // must hold the 今回 part.
    QTest::newRow("completed") << korvel::RunOutcome::Completed
                               << "情報の取得が完了しました。\n保存したファイルを開きますか？" << MsgIcon::Question
                               << MsgButtons::YesNo << QStringList{"保存した件数：20件（今回 12件）", "所要時間：1分05秒"}
                               << "完了：20件を保存しました（1分05秒）" << false;
    // Expects the failed pages one by one, each with pair, page kind and reason: one worded from
    // HTTP status 500, the other from a download timeout. Both row counts are 20 in this case, so
    // no separate count for this run is looked for.
    QTest::newRow("incomplete") << korvel::RunOutcome::Incomplete
                                << "取得は終わりましたが、取得できなかったページがあります。\n保存したファイルを開きますか？"
                                << MsgIcon::Warning << MsgButtons::YesNo
                                << QStringList{"保存した件数：20件", "取得できなかったページ：2件",
                                               "・千代田区 / ラーメン（一覧ページ、HTTP 500（サイト側のエラー））",
                                               "・港区 / 寿司（詳細ページ、応答がなく時間切れになりました）",
                                               "取得できなかったページだけを取得し直します"}
                                << "20件を保存、取得できなかったページ：2件（取得開始で取得し直せます）" << true;
    // The report still carries Report()'s 20 rows here, yet the expected text and summary mention
    // none: the outcome decides the wording, not the count.
    QTest::newRow("nothing found") << korvel::RunOutcome::NothingFound << "該当する情報は見つかりませんでした。"
                                   << MsgIcon::Information << MsgButtons::Ok << QStringList{"所要時間：1分05秒"}
                                   << "該当なし（1分05秒）" << false;
    QTest::newRow("cancelled") << korvel::RunOutcome::Cancelled
                               << "取得を中断しました。\n保存済みの20件はファイルに残っています。" << MsgIcon::Information
                               << MsgButtons::Ok << QStringList{"続きから取得できます"}
                               << "中断：20件を保存済み（取得開始で続きから取得できます）" << false;
    QTest::newRow("failed pages") << korvel::RunOutcome::FailedPages
                                  << "サイトがエラーを返したため、情報を取得できませんでした。\n取得できなかったページ：2件\n"
                                     "しばらく時間を置いてから再度実行してください。"
                                  << MsgIcon::Warning << MsgButtons::Ok << QStringList{"・千代田区 / ラーメン"}
                                  << "取得できなかったページ：2件（取得開始で取得し直せます）" << true;
    // The address comes from the failed page list, as this test sets no unreachable_address, and
    // the reason from last_failure, which is a refused connection.
    QTest::newRow("unreachable") << korvel::RunOutcome::Unreachable
                                 << "サイトへのアクセスができませんでした。\nそれまでに取得した20件はファイルに保存されています。\n"
                                    "しばらく時間を置いてから、同じ保存先で「取得開始」を押すと続きから取得できます。"
                                 << MsgIcon::Warning << MsgButtons::Ok
                                 << QStringList{"接続先：http://127.0.0.1:1/phonebook/x/", "理由：接続が拒否されました"}
                                 << "サイトが接続を受け付けないため中断：20件を保存済み（取得開始で続きから取得できます）" << true;
  }
  // Runs once for each row above. Text, icon, buttons and summary must match exactly, while the
  // details are only searched for the listed parts, so further detail lines do not break a row.
  void endOfRunMessage() {
    QFETCH(korvel::RunOutcome, outcome);
    QFETCH(QString, text);
    QFETCH(MsgIcon, icon);
    QFETCH(MsgButtons, buttons);
    QFETCH(QStringList, details);
    QFETCH(QString, summary);
    QFETCH(bool, alert);
    korvel::RunReport report = Report(outcome);
    // Leaves failures to the three outcomes that report them: Incomplete, FailedPages and
    // Unreachable. The count of 2 agrees with the list, one listing page and one detail page.
    if (outcome != korvel::RunOutcome::Completed && outcome != korvel::RunOutcome::Cancelled &&
        outcome != korvel::RunOutcome::NothingFound) {
      report.failed_pages = 2;
      report.failed_page_list = {Failed("千代田区 / ラーメン", korvel::PageKind::Listing, Status(500)),
                                 Failed("港区 / 寿司", korvel::PageKind::Detail, Transport(korvel::DownloadError::Timeout))};
      report.last_failure = Transport(korvel::DownloadError::Refused);
    }
    // Overrides Report()'s 12 and 20 so that the whole file comes from this run.
    if (outcome == korvel::RunOutcome::Incomplete) report.rows_in_file = report.rows_written = 20;

    // Each of these ends but the finished ones leaves a journal to go on from.
    const RunEndFacts facts{outcome != korvel::RunOutcome::Completed && outcome != korvel::RunOutcome::NothingFound};
    const MessageBoxRequest message = EndOfRunMessage(report, facts);
    QCOMPARE(message.text, text);
    QCOMPARE(message.icon, icon);
    QCOMPARE(message.buttons, buttons);
    // Opening the file is offered with No as the default, so pressing Enter by reflex does not
    // open it. Boxes with a lone OK button have no such choice to check.
    if (buttons == MsgButtons::YesNo) QCOMPARE(message.default_button, MsgResult::No);
    QVERIFY(message.topmost);
    for (const QString& part : details) QVERIFY2(message.details.contains(part), qPrintable(message.details));
    // The summary is built from the same report and facts as the box, so the two cannot disagree
    // about counts or about going on.
    const RunSummary shown = SummaryOf(report, facts);
    QCOMPARE(shown.text, summary);
    QCOMPARE(shown.alert, alert);
  }

  // Every end says what the file holds and what it lacks, in Japanese, with
  // the report's own counts; it offers 取得開始 with the same file only where
  // a resume can go on.
  void endSaysWhatTheFileHoldsAndLacks() {
    using korvel::RunOutcome;
    using korvel::UnreachableReason;
    // One end of a run with the phrases it must contain. The phrases in said may sit in either the
    // text or the details; way_on is checked in both directions, so a case with false also fails
    // if the offer appears.
    struct Case {
      const char* name;
      RunOutcome outcome;
      UnreachableReason reason;
      int rows;
      // The tally need not add up, and the gap is itself reported. In the incomplete case 137
      // listed less 74 rows, 3 failed, 5 left out and 26 unread leaves 29, the businesses said to
      // be missing because a listing page could not be read.
      korvel::EntryTally entries;  // listed, rows, failed, left out, unread, removed
      int open_pairs;
      // Becomes RunEndFacts. True is not enough for an offer to go on: the cancelled case with a
      // changed file has it true and refused true, and expects way_on false.
      bool can_go_on;
      bool refused;  // the journal no longer fits the file
      bool all_pages;
      QStringList said;  // in the message (text and details)
      QString summary_says;
      bool way_on;  // 取得開始 with the same file goes on
    };
    // The first two cases differ only in all_pages, with the same 26 unread businesses. When it is
    // false the message points to the option that reads every listing page; when it is true that
    // advice would be useless, so the page cap is named instead.
    const Case cases[] = {
        {"completed, later pages unread", RunOutcome::Completed, {}, 74, {100, 74, 0, 0, 26, 0}, 0, false, false, false,
         {"情報の取得が完了しました。\n掲載100件のうち26件は2ページ目以降にあり、取得していません。"
          "オプションの「すべての一覧ページを取得する」で取得できます。",
          "保存した件数：74件", "サイトに掲載されていた施設：100件"},
         "2ページ目以降の26件は取得していません", false},
        {"completed, past the page cap", RunOutcome::Completed, {}, 74, {100, 74, 0, 0, 26, 0}, 0, false, false, true,
         {"掲載100件のうち26件は、一覧ページの上限（1つの組み合わせにつき100ページ）より後にあり"},
         "上限より後の一覧ページの26件", false},
        {"incomplete", RunOutcome::Incomplete, {}, 74, {137, 74, 3, 5, 26, 0}, 2, true, false, false,
         {"保存した件数：74件", "取得した範囲で掲載されていた施設：137件", "掲載137件のうち26件は2ページ目以降",
          "詳細ページを取得できなかった施設：3件", "除いた施設（取得済み・重複など）：5件",
          "一覧ページを取得できなかったため、取得していない施設：29件",
          "最後まで取得していない組み合わせ（市区町村と業種）：2件", "取得できなかったページ：4件"},
         "74件を保存、取得できなかったページ：4件", true},
        {"unreachable past the wait", RunOutcome::Unreachable, UnreachableReason::NoAnswer, 17, {20, 17, 0, 0, 0, 0}, 8,
         true, false, false,
         {"それまでに取得した17件はファイルに保存されています。",
          "最後まで取得していない組み合わせ（市区町村と業種）：8件"},
         "サイトが応答しないため中断：17件を保存済み", true},
        {"site never answered", RunOutcome::Unreachable, UnreachableReason::NoAnswer, 0, {}, 0, false, false, false,
         {"ファイルに保存した施設はありません。", "しばらく時間を置いてから再度実行してください。"},
         "サイトが接続を受け付けませんでした", false},
        {"pages not known", RunOutcome::Unreachable, UnreachableReason::PagesNotKnown, 17, {}, 3, true, false, false,
         {"それまでに取得した17件"}, "17件を保存済み", true},
        {"proxy failed", RunOutcome::Unreachable, UnreachableReason::ProxyFailed, 0, {}, 0, false, false, false,
         {"「プロキシ」"}, "プロキシサーバーに接続できませんでした", false},
        {"cancelled", RunOutcome::Cancelled, {}, 40, {60, 40, 0, 0, 0, 0}, 5, true, false, false,
         {"保存済みの40件", "最後まで取得していない組み合わせ（市区町村と業種）：5件"}, "中断：40件を保存済み", true},
        {"cancelled, file changed", RunOutcome::Cancelled, {}, 40, {}, 5, true, true, false,
         {"続きから取得することはできません"}, "中断：40件を保存済み", false},
        {"failed pages", RunOutcome::FailedPages, {}, 0, {9, 0, 9, 0, 0, 0}, 1, true, false, false,
         {"取得できなかったページ：4件", "詳細ページを取得できなかった施設：9件"}, "取得できなかったページ：4件", true},
        {"nothing found, all left out", RunOutcome::NothingFound, {}, 0, {5, 0, 0, 5, 0, 0}, 0, false, false, false,
         {"除いた施設（取得済み・重複など）：5件"}, "該当なし", false},
        {"file error", RunOutcome::FileError, {}, 74, {}, 3, false, false, false, {"保存した件数：74件"},
         "ファイルに保存できませんでした", false},
    };
    // Addresses, file names and status codes are the only Latin text a message may hold.
    const QRegularExpression not_words(QStringLiteral(R"(\S+://\S+|\S+\.csv|HTTP \d+)"));
    // Two Latin letters in a row count as English, so a single letter passes. The permitted pieces
    // are cut out first, otherwise the HTTP in HTTP 500 would fail the check.
    const QRegularExpression english(QStringLiteral("[A-Za-z]{2,}"));
    for (const Case& c : cases) {
      korvel::RunReport report;
      report.outcome = c.outcome;
      report.unreachable_reason = c.reason;
      // Equal counts mean a run without an earlier session.
      report.rows_written = report.rows_in_file = c.rows;
      report.entries = c.entries;
      report.open_pairs = c.open_pairs;
      report.seconds_taken = 30;
      // The count is 4 but only one page is listed, so the expected 4件 shows that the number comes
      // from failed_pages and not from the length of the list.
      if (c.outcome == RunOutcome::Incomplete || c.outcome == RunOutcome::FailedPages) {
        report.failed_pages = 4;
        report.failed_page_list = {Failed("港区 / 寿司", korvel::PageKind::Detail, Status(500))};
      }
      // The address, the failure and site_answered are set together for each unreachable case.
      // With 0 rows the site counts as never having answered, and the expected words change from
      // an interrupted run to a site that could not be reached.
      if (c.outcome == RunOutcome::Unreachable) {
        report.unreachable_address = "http://127.0.0.1:1/phonebook/x/";
        report.last_failure = Transport(korvel::DownloadError::Refused);
        report.site_answered = c.rows > 0;  // rows came from the site before it went away
      }
      // The Japanese file name ends in .csv, so its Latin parts are removed along with it before
      // the search for English.
      if (c.outcome == RunOutcome::FileError)
        report.file_error = korvel::platform::FileFailure{korvel::platform::FileFailureKind::Write, "/tmp/結果.csv",
                                                                   korvel::platform::SystemError(EACCES)};
      if (c.refused) report.resume_refusal = Shorter();
      report.all_pages = c.all_pages;
      report.page_cap = 100;
      const RunEndFacts facts{c.can_go_on};
      const MessageBoxRequest message = EndOfRunMessage(report, facts);
      // The line break keeps a phrase from matching across the seam between text and details.
      const QString all = message.text + QLatin1Char('\n') + message.details;
      const RunSummary summary = SummaryOf(report, facts);
      for (const QString& part : c.said) QVERIFY2(all.contains(part), qPrintable(QString::fromUtf8(c.name) + ": " + all));
      QVERIFY2(summary.text.contains(c.summary_says), qPrintable(summary.text));
      // A summary leaves a zero count out. The full-width colon belongs to the pattern: without it
      // the 0件 inside 40件 would match.
      QVERIFY2(!summary.text.contains(QStringLiteral("：0件")), qPrintable(summary.text));
      // The box and the summary are searched separately. QString::remove changes the string it is
      // called on, hence the copy.
      for (const QString& text : {all, summary.text}) {
        const QString latin = QString(text).remove(not_words);
        QVERIFY2(!latin.contains(english), qPrintable(QString::fromUtf8(c.name) + ": " + text));
      }
      // Comparing with way_on checks presence and absence at once. The box is searched for the
      // whole instruction to press the button, the summary for the button's name alone.
      QVERIFY2(all.contains(QStringLiteral("「取得開始」を押す")) == c.way_on, qPrintable(QString::fromUtf8(c.name) + ": " + all));
      QVERIFY2(summary.text.contains(QStringLiteral("取得開始")) == c.way_on, qPrintable(summary.text));
    }
  }

  // A run that skipped known businesses says how many were skipped and how many are new.
  void skippedKnownBusinesses() {
    // The number of new businesses is the 12 rows written in this run, not the 20 in the file.
    korvel::RunReport report = Report(korvel::RunOutcome::Completed);
    report.skipped_known = 30;
    QVERIFY(EndOfRunMessage(report, {}).details.contains(QStringLiteral("取得済みとして除いた施設：30件、新しく見つかった施設：12件")));
    report.outcome = korvel::RunOutcome::NothingFound;
    // With nothing new the line still appears and states 0件, unlike a summary, which drops zero
    // counts.
    report.rows_written = report.rows_in_file = 0;
    QVERIFY(EndOfRunMessage(report, {}).details.contains(QStringLiteral("取得済みとして除いた施設：30件、新しく見つかった施設：0件")));
    // With a gone file, the earlier businesses that could not be judged are counted.
    report.gone_asked = true;
    // The report asks for a gone file as well here, and the 7 must show up in the details even
    // though the run found nothing.
    report.businesses_not_judged = 7;
    QVERIFY(EndOfRunMessage(report, {}).details.contains(QStringLiteral("掲載終了を判定できなかった取得済みの施設：7件")));
  }

  // A business removed since it was listed is named, not counted as a failed page.
  void removedBusinesses() {
    // The line is absent while the list is empty, so a normal end does not mention removals.
    // Statuses 404 and 410 are both given as removals, and the two entries make 2件.
    korvel::RunReport report = Report(korvel::RunOutcome::Completed);
    QVERIFY(!EndOfRunMessage(report, {}).details.contains(QStringLiteral("削除されていた施設")));
    report.removed_page_list = {{"http://x/spot/1/", korvel::PageKind::Detail, "pair", Status(404)},
                                {"http://x/spot/2/", korvel::PageKind::Detail, "pair", Status(410)}};
    QVERIFY(EndOfRunMessage(report, {}).details.contains(QStringLiteral("一覧に載っていたが削除されていた施設：2件")));
  }

  // A site whose pages are not as Korvel knows them is not called unreachable:
  // the message says what it may be and that the run can go on.
  void pagesNotKnown() {
    korvel::RunReport report = Report(korvel::RunOutcome::Unreachable);
    report.unreachable_reason = korvel::UnreachableReason::PagesNotKnown;
    report.unreachable_address = "http://127.0.0.1:1/spot/1/";
    // The expected page kind decides the reason's wording: Detail gives 詳細ページではありませんでした. No HTTP
    // status or download error is set, as the page did arrive.
    korvel::PageFailure not_detail;
    not_detail.kind = korvel::PageFailureKind::NotOfKind;
    not_detail.expected = korvel::PageKind::Detail;
    report.last_failure = not_detail;
    const RunEndFacts can_go_on{true};
    const MessageBoxRequest message = EndOfRunMessage(report, can_go_on);
    QVERIFY(message.text.startsWith(QStringLiteral("サイトが想定と異なるページを返したため")));
    QVERIFY(message.text.contains(QStringLiteral("メンテナンス中、アクセス制限、またはページの構成が変わった")));
    QVERIFY(message.details.contains(QStringLiteral("理由：詳細ページではありませんでした")));
    QCOMPARE(SummaryOf(report, can_go_on).text,
             QStringLiteral("サイトのページが想定と異なるため中断：20件を保存済み（取得開始で続きから取得できます）"));
  }

  // A file another program changed under the run cannot be continued: no end
  // offers 取得開始 with it. A journal that could not be removed is named.
  void resumeOnlyWhereItCanGoOn() {
    const QString goes_on = QStringLiteral("続きから取得できます");
    const QString refused = QStringLiteral("続きから取得することはできません");
    // Each outcome is given can_go_on as true together with a refusal, and the refusal has to win:
    // the details must not promise to go on and must say why not.
    for (const korvel::RunOutcome outcome : {korvel::RunOutcome::Cancelled, korvel::RunOutcome::Incomplete,
                                             korvel::RunOutcome::FileError}) {
      korvel::RunReport report = Report(outcome);
      report.file_error = korvel::platform::FileFailure{korvel::platform::FileFailureKind::Shortened, "r.csv", {}};
      report.resume_refusal = Shorter();
      const MessageBoxRequest message = EndOfRunMessage(report, {true});
      QVERIFY2(!message.details.contains(goes_on), qPrintable(message.details));
      QVERIFY2(message.details.contains(refused), qPrintable(message.details));
      // Why, in the window's words: no English reaches the box.
      QVERIFY2(message.details.contains(QStringLiteral("記録より短く")), qPrintable(message.details));
    }
    // A completed run stays completed when its journal cannot be deleted; the failure is only
    // added to the details.
    korvel::RunReport done = Report(korvel::RunOutcome::Completed);
    done.journal_removal_error = korvel::platform::FileFailure{korvel::platform::FileFailureKind::Remove,
                                                              "/ro/r.csv.krvjob", korvel::platform::SystemError(EACCES)};
    QVERIFY(EndOfRunMessage(done, {}).details.contains(QStringLiteral("途中経過のファイルを削除できませんでした")));
  }

  // Each way a download fails reads as itself: a reset is not a refusal.
  void transportFailuresReadApart() {
    using korvel::DownloadError;
    const std::pair<DownloadError, QString> cases[] = {
        {DownloadError::Refused, QStringLiteral("接続が拒否されました")},
        {DownloadError::Reset, QStringLiteral("接続が相手からリセットされました")},
        {DownloadError::Timeout, QStringLiteral("応答がなく時間切れになりました")},
        {DownloadError::Dns, QStringLiteral("ホスト名が見つかりませんでした")},
    };
    // The same error goes through two functions, one taking a page failure and one a download
    // failure with a status. Status 0 stands for no HTTP answer, so both must fall back to the
    // same words for the error kind.
    for (const auto& [kind, expected] : cases) {
      korvel::DownloadFailure failure;
      failure.kind = kind;
      QCOMPARE(PageFailureText(Transport(kind)), expected);
      QCOMPARE(FetchFailureText(failure, 0), expected);
    }
    // 503 has words of its own, apart from those expected for status 500 in the end-of-run rows.
    QCOMPARE(PageFailureText(Status(503)), QStringLiteral("HTTP 503（サイトが一時的に利用できません）"));
  }

  // A file failure names its path as the user wrote it and says why in
  // Japanese; an error without words of its own is the system's text.
  void fileFailureNamesItsPathAndReason() {
    using korvel::platform::FileFailureKind;
    // The path holds Japanese characters and a space, and is built from UTF-8 explicitly so that
    // the result does not depend on the platform's narrow encoding.
    const std::filesystem::path path = korvel::platform::PathFromUtf8("/tmp/取得結果/東京都 ラーメン.csv");
    const QString shown = QStringLiteral("/tmp/取得結果/東京都 ラーメン.csv");
    // EXDEV stands for the errors without Japanese words. Its expected text is asked from the
    // system at run time, because that text differs between platforms and locales.
    const std::pair<int, QString> cases[] = {
        {EACCES, QStringLiteral("アクセスが拒否されました")},
        {ENOSPC, QStringLiteral("ディスクの空き容量が足りません")},
        {EROFS, QStringLiteral("読み取り専用の場所です")},
        {ENOENT, QStringLiteral("ファイルまたはフォルダーが見つかりません")},
        {EXDEV, QString::fromStdString(korvel::platform::SystemErrorText(korvel::platform::SystemError(EXDEV)))},
    };
    for (const auto& [code, reason] : cases) {
      const korvel::platform::FileFailure failure{FileFailureKind::Write, path, korvel::platform::SystemError(code)};
      // The two-argument arg fills both places in one pass, so a percent sign in the path or
      // reason would not be taken for a placeholder.
      QCOMPARE(FileFailureText(failure), QStringLiteral("次のファイルに書き込めませんでした：%1（%2）").arg(shown, reason));
    }
    // The same path now goes through the whole end-of-run box with a Create failure, where path
    // and reason must stand next to each other in the details.
    korvel::RunReport report = Report(korvel::RunOutcome::FileError);
    report.file_error = korvel::platform::FileFailure{FileFailureKind::Create, path, korvel::platform::SystemError(EACCES)};
    const MessageBoxRequest message = EndOfRunMessage(report, {});
    QCOMPARE(BoxTitle(message), QStringLiteral("エラー"));
    QVERIFY2(message.details.contains(shown + QStringLiteral("（アクセスが拒否されました）")), qPrintable(message.details));
  }

  // A rolled-back rebuild names the page that could not be fetched and why.
  void refreshFailureNamesThePage() {
    // An HTTP status takes part in the text when there is one. Setting failed_status to 0
    // afterwards makes the same result a transport failure, so the reason must then come from
    // failure.kind.
    korvel::RefreshResult result;
    result.failed_page = "http://127.0.0.1:1/address/01/";
    result.failed_status = 503;
    const QString text = RefreshFailureText(result);
    QVERIFY2(text.contains(QStringLiteral("http://127.0.0.1:1/address/01/")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("HTTP 503")), qPrintable(text));
    result.failed_status = 0;
    result.failure.kind = korvel::DownloadError::Reset;
    QVERIFY(RefreshFailureText(result).contains(QStringLiteral("接続が相手からリセットされました")));
  }

  // The wait's numbers are, in order, seconds until the next try, seconds already waited and the
  // attempt. So 40 and 180 read as 40秒 and 3分経過. Time left is rounded up to whole minutes: 670
  // seconds is 11 minutes 10 and reads 約12分. DurationText drops the seconds once there are hours
  // and pads the minutes: 3725 seconds is 1 hour, 2 minutes and 5 seconds and reads 1時間02分.
  void waitsAndTimeLeft() {
    QCOMPARE(WaitText({korvel::WaitReason::SiteAway, 40, 180, 0}),
             QStringLiteral("サイトが応答しません。再接続を待っています（3分経過、次の確認まで40秒）"));
    QCOMPARE(WaitText({korvel::WaitReason::Retry, 5, 0, 2}), QStringLiteral("再試行まで 5秒（2回目）"));
    QCOMPARE(WaitText({korvel::WaitReason::RetryAfter, 90, 30, 0}), QStringLiteral("サイトの指示で待機しています。再開まで 1分30秒"));
    QCOMPARE(TimeLeftText(30), QStringLiteral("残り1分未満"));
    QCOMPARE(TimeLeftText(11 * 60 + 10), QStringLiteral("残り約12分"));
    QCOMPARE(TimeLeftText(65 * 60), QStringLiteral("残り約1時間5分"));
    QCOMPARE(DurationText(3725), QStringLiteral("1時間02分"));
  }
};

// Supplies main and runs the private slots as tests. The test class with Q_OBJECT is defined in a
// source file, so the moc output has to be included after it, or its meta-object code is not
// built.
QTEST_MAIN(RunMessagesTest)
#include "run_messages_test.moc"
