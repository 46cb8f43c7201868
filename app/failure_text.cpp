/*
 * Turns the records of failed downloads, pages, files, resumes and runs into Japanese sentences
 * for the user. The functions switch on the failure's kind and nest: a run's text can hold a
 * resume refusal, a page's text a download failure, and a file's or download's text the system's
 * reason in parentheses. No state is kept between calls. The switches over enums have no default
 * and are followed by a general sentence, so a compiler can warn about an enumerator without a
 * case, while an unexpected value still gets words.
 */
#include "app/failure_text.h"

#include "app/shown_path.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"

namespace korvel::app {
namespace {

using korvel::DownloadError;
using korvel::platform::CommonError;
using korvel::platform::FileFailureKind;

// An empty proxy gives the bare noun, so the sentences built on it still read well without an
// address.
QString ProxyName(const korvel::DownloadFailure& failure) {
  return failure.proxy.empty() ? QStringLiteral("プロキシサーバー")
                               : QStringLiteral("プロキシサーバー（%1）").arg(QString::fromStdString(failure.proxy));
}

// The system's reason: the common ones in the user's words, any other in the
// system's own text (its language, read as UTF-8).
QString SystemReason(const std::error_code& error) {
  switch (korvel::platform::CommonErrorOf(error)) {
    case CommonError::AccessDenied: return QStringLiteral("アクセスが拒否されました");
    case CommonError::NotFound: return QStringLiteral("ファイルまたはフォルダーが見つかりません");
    case CommonError::DiskFull: return QStringLiteral("ディスクの空き容量が足りません");
    case CommonError::ReadOnly: return QStringLiteral("読み取り専用の場所です");
    case CommonError::InUse: return QStringLiteral("他のプログラムが使用中です");
    // Leaves the switch for the system's own text below.
    case CommonError::Other: break;
  }
  return QString::fromStdString(korvel::platform::SystemErrorText(error));
}

// An error code of 0 means there is no reason to give, and the text comes back unchanged. Both
// values go into one arg call, which fills the two places in a single pass: text may already hold
// a file path, and a "%2" in a file name must not be taken for the place of the reason.
QString WithReason(const QString& text, const std::error_code& error) {
  return error ? QStringLiteral("%1（%2）").arg(text, SystemReason(error)) : text;
}

// A status without an entry gives an empty string, which StatusText takes as the sign to show the
// number alone.
QString StatusMeaning(long status) {
  switch (status) {
    case 400: return QStringLiteral("要求が正しくありません");
    case 401:
    case 403: return QStringLiteral("アクセスが拒否されました");
    case 404: return QStringLiteral("ページが見つかりません");
    case 408: return QStringLiteral("要求が時間切れになりました");
    case 410: return QStringLiteral("ページは削除されています");
    case 429: return QStringLiteral("アクセスが多すぎます");
    case 500: return QStringLiteral("サイト側のエラー");
    case 502:
    case 504: return QStringLiteral("サイトの中継でエラーが起きました");
    case 503: return QStringLiteral("サイトが一時的に利用できません");
    default: return {};
  }
}

// 503 becomes "HTTP 503（サイトが一時的に利用できません）"; 418, which has no entry, becomes "HTTP 418".
QString StatusText(long status) {
  const QString meaning = StatusMeaning(status);
  return meaning.isEmpty() ? QStringLiteral("HTTP %1").arg(status) : QStringLiteral("HTTP %1（%2）").arg(status).arg(meaning);
}

QString PageKindName(korvel::PageKind kind) {
  switch (kind) {
    case korvel::PageKind::Category: return QStringLiteral("件数ページ");
    case korvel::PageKind::Listing: return QStringLiteral("一覧ページ");
    // Detail shares the return below with any value outside the enum.
    case korvel::PageKind::Detail: break;
  }
  return QStringLiteral("詳細ページ");
}

QString PageProblemText(korvel::PageProblem problem) {
  switch (problem) {
    case korvel::PageProblem::Empty: return QStringLiteral("空の応答が返されました");
    case korvel::PageProblem::OtherEncoding: return QStringLiteral("UTF-8 のページではありませんでした");
    // A page without a frame is described by the general sentence below; None gets the same words,
    // so callers should pass a real problem.
    case korvel::PageProblem::NoFrame:
    case korvel::PageProblem::None: break;
  }
  return QStringLiteral("HTML のページではありませんでした");
}

// Gives a sentence without the path, ending so that FileFailureText can add "：" and the path, or
// leave it as it stands when no path is known.
QString FileAction(FileFailureKind kind) {
  switch (kind) {
    case FileFailureKind::Create: return QStringLiteral("次のファイルを作成できませんでした");
    case FileFailureKind::Open: return QStringLiteral("次のファイルを開けませんでした");
    case FileFailureKind::Read: return QStringLiteral("次のファイルを読み込めませんでした");
    // Writing to a file that is not open is, for the user, the same event as a failed write.
    case FileFailureKind::Write:
    case FileFailureKind::NotOpen: return QStringLiteral("次のファイルに書き込めませんでした");
    case FileFailureKind::Close: return QStringLiteral("次のファイルを閉じるときにエラーが起きました");
    case FileFailureKind::Lock: return QStringLiteral("次のファイルを使用中にできませんでした");
    case FileFailureKind::Remove: return QStringLiteral("次のファイルを削除できませんでした");
    case FileFailureKind::HeldByAnotherRun: return QStringLiteral("次のファイルには別の取得が書き込み中です");
    case FileFailureKind::SymbolicLink: return QStringLiteral("次のファイルはシンボリックリンクのため、書き込みません");
    case FileFailureKind::NotRegular: return QStringLiteral("次の保存先は通常のファイルではないため、書き込みません");
    case FileFailureKind::Deleted: return QStringLiteral("次のファイルが取得中に削除されました");
    case FileFailureKind::Replaced: return QStringLiteral("次のファイルが取得中に別のファイルに置き換えられました");
    case FileFailureKind::Shortened: return QStringLiteral("次のファイルが取得中に他のプログラムによって短くされました");
    case FileFailureKind::Grown: return QStringLiteral("次のファイルに取得中に他のプログラムが書き込みました");
  }
  return QStringLiteral("次のファイルを使えませんでした");
}

}  // namespace

// None gives an empty string, so the caller must know that there was a failure before building a
// message around this text. The proxy, redirect and general cases add details from the record; the
// others are fixed sentences.
QString DownloadFailureText(const korvel::DownloadFailure& failure) {
  switch (failure.kind) {
    case DownloadError::None: return {};
    case DownloadError::Refused: return QStringLiteral("接続が拒否されました");
    case DownloadError::Reset: return QStringLiteral("接続が相手からリセットされました");
    case DownloadError::Dns: return QStringLiteral("ホスト名が見つかりませんでした");
    case DownloadError::Tls: return QStringLiteral("安全な接続（TLS）を確立できませんでした");
    case DownloadError::Timeout: return QStringLiteral("応答がなく時間切れになりました");
    case DownloadError::Truncated: return QStringLiteral("ページの途中で接続が切れました");
    case DownloadError::ProxyUnreachable:
      return WithReason(QStringLiteral("%1に接続できませんでした").arg(ProxyName(failure)), failure.system_error);
    case DownloadError::ProxyAuth:
      return QStringLiteral("%1が認証を求めました（HTTP 407）。プロキシのアドレスにユーザー名とパスワードを含めてください"
                            "（http://ユーザー名:パスワード@ホスト:ポート）")
          .arg(ProxyName(failure));
    case DownloadError::TooLarge: return QStringLiteral("ページが大きすぎます");
    // One kind covers two events, told apart by redirect_target. When it is filled, the redirect
    // led off the site and the target is shown; when it is empty, there were too many redirects
    // and the limit is shown, so a limit of 5 reads "（5回まで）".
    case DownloadError::BadRedirect:
      if (!failure.redirect_target.empty())
        return QStringLiteral("サイトの外（%1）へ転送されました").arg(QString::fromStdString(failure.redirect_target));
      return QStringLiteral("転送が多すぎます（%1回まで）").arg(failure.limit);
    case DownloadError::BadAddress: return QStringLiteral("アドレスが正しくありません");
    case DownloadError::Cancelled: return QStringLiteral("中止しました");
    case DownloadError::LocalError: return QStringLiteral("通信の準備ができませんでした");
    case DownloadError::Other: break;
  }
  // The client's code is shown even when the system gave no reason: code 56 with an empty
  // system_error gives "通信に失敗しました（エラー 56）" and nothing after it.
  return WithReason(QStringLiteral("通信に失敗しました（エラー %1）").arg(failure.client_code), failure.system_error);
}

// The results are clauses without a full stop, because PageFailureText puts them inside
// parentheses.
QString MissingPartName(korvel::PagePart part) {
  switch (part) {
    case korvel::PagePart::Name: return QStringLiteral("見出しに名称がありません");
    case korvel::PagePart::Position: return QStringLiteral("読む位置に緯度・経度がありません");
    case korvel::PagePart::Address: return QStringLiteral("住所の欄に住所がありません");
    case korvel::PagePart::MapCode: return QStringLiteral("マップコードの欄にマップコードがありません");
    case korvel::PagePart::MunicipalityList: return QStringLiteral("人気スポットの前に市区町村の一覧がありません");
    case korvel::PagePart::MunicipalityCount: return QStringLiteral("市区町村の行の末尾に（件数）がありません");
    case korvel::PagePart::ListEnd: return QStringLiteral("市区町村の一覧が人気スポットの見出しで終わっていません");
    case korvel::PagePart::TableEnd: return QStringLiteral("一覧の表が最後まで続いていません");
  }
  return QStringLiteral("一部が欠けています");
}

// The kind decides which fields of the record are read: download for Download, http_status for
// HttpStatus, expected for NotOfKind, missing for NotWhole, and so on. A new kind needs its fields
// filled by whoever reports it.
QString PageFailureText(const korvel::PageFailure& failure) {
  switch (failure.kind) {
    case korvel::PageFailureKind::Download: return DownloadFailureText(failure.download);
    case korvel::PageFailureKind::HttpStatus: return StatusText(failure.http_status);
    case korvel::PageFailureKind::NotAPage: return PageProblemText(failure.problem);
    case korvel::PageFailureKind::NotOfKind: return QStringLiteral("%1ではありませんでした").arg(PageKindName(failure.expected));
    case korvel::PageFailureKind::NotWhole:
      return QStringLiteral("ページを最後まで読めませんでした（%1）").arg(MissingPartName(failure.missing));
    case korvel::PageFailureKind::RedirectedElsewhere:
      return QStringLiteral("別の施設のページ（%1）へ転送されました").arg(QString::fromStdString(failure.other_address));
    case korvel::PageFailureKind::ListingCutShort:
      // The due count comes first: 30 due and 12 shown reads "（30件のはずが12件）".
      return QStringLiteral("一覧が途中で切れていました（%1件のはずが%2件）").arg(failure.entries_due).arg(failure.entries_shown);
    case korvel::PageFailureKind::ListingLoopsBack: return QStringLiteral("一覧が前に読んだページに戻りました");
  }
  return QStringLiteral("取得できませんでした");
}

// A positive status wins over the failure record: with 404 the text is that of the status,
// whatever the record holds. With status 0 and kind None the result is empty.
QString FetchFailureText(const korvel::DownloadFailure& failure, long http_status) {
  return http_status > 0 ? StatusText(http_status) : DownloadFailureText(failure);
}

QString FileFailureText(const korvel::platform::FileFailure& failure) {
  const QString path = ShownPath(failure.path);
  // Without a path the action stands alone, so no dangling "：" is left. The reason is added last,
  // after the path.
  const QString line = path.isEmpty() ? FileAction(failure.kind) : QStringLiteral("%1：%2").arg(FileAction(failure.kind), path);
  return WithReason(line, failure.error);
}

namespace {

// Gives the name that the OptionDiffers refusal quotes between 「 and 」.
QString RunOptionName(korvel::RunOption option) {
  switch (option) {
    case korvel::RunOption::AllPages: return QStringLiteral("すべての一覧ページを取得");
    case korvel::RunOption::PageCap: return QStringLiteral("一覧ページ数の上限");
    case korvel::RunOption::NoDuplicates: return QStringLiteral("重複を除く");
    case korvel::RunOption::Encoding: return QStringLiteral("文字コード");
    case korvel::RunOption::CsvGuard: return QStringLiteral("数式として扱われる値の保護");
    case korvel::RunOption::SkipKnown: return QStringLiteral("取得済みの結果ファイル");
    case korvel::RunOption::GoneFile: return QStringLiteral("掲載終了の施設の保存先");
  }
  return QStringLiteral("オプション");
}

}  // namespace

// Explains why an interrupted run cannot be continued. The text also serves as the inner part of
// RunFailureText's message, so it has no closing full stop or line break.
QString ResumeRefusalText(const korvel::ResumeRefusal& refusal) {
  const QString path = ShownPath(refusal.file);
  switch (refusal.kind) {
    case korvel::ResumeRefusalKind::NoStartedRun:
      return QStringLiteral("途中経過のファイルに取得開始の記録がありません：%1").arg(path);
    case korvel::ResumeRefusalKind::UnreadableJournal:
      return QStringLiteral("途中経過のファイルを読み込めません：%1").arg(path);
    case korvel::ResumeRefusalKind::OtherSelection:
      return QStringLiteral("前回の取得とは地域・業種・オプションが異なります：%1").arg(path);
    case korvel::ResumeRefusalKind::OtherSite:
      return QStringLiteral("前回の取得とは接続先が異なります（前回：%1）")
          .arg(QString::fromStdString(refusal.site_root));
    case korvel::ResumeRefusalKind::OptionDiffers:
      // The option is optional in the record; without one the general word is quoted, and the
      // empty optional is not dereferenced.
      return QStringLiteral("前回の取得とオプション「%1」が異なります")
          .arg(refusal.option ? RunOptionName(*refusal.option) : QStringLiteral("オプション"));
    case korvel::ResumeRefusalKind::FileMissing:
      return QStringLiteral("保存先のファイルがありません：%1").arg(path);
    case korvel::ResumeRefusalKind::OtherFile:
      return QStringLiteral("途中経過のファイルは別の保存先のものです：%1").arg(path);
    case korvel::ResumeRefusalKind::FileShorter:
      // The path is filled in last on purpose. Chained arg calls search the text made so far, so a
      // "%2" in a file name put in earlier would be taken for a place. With count 900 and expected
      // 1200 the text reads "（900バイト、記録は1200バイト）".
      return QStringLiteral("保存先のファイルが記録より短くなっています（%1バイト、記録は%2バイト）：%3")
          .arg(refusal.count)
          .arg(refusal.expected)
          .arg(path);
    case korvel::ResumeRefusalKind::FileChanged:
      return QStringLiteral("保存先のファイルが前回の中断後に変更されています：%1").arg(path);
  }
  return QStringLiteral("途中経過のファイルが保存先のファイルと合いません：%1").arg(path);
}

QString RunFailureText(const korvel::RunFailure& failure) {
  const QString path = ShownPath(failure.path);
  const QString detail = QString::fromStdString(failure.detail);
  switch (failure.kind) {
    case korvel::RunFailureKind::NoRunToContinue:
      return QStringLiteral("続きから取得できる記録がありません：%1").arg(path);
    case korvel::RunFailureKind::ResumeRefused:
      // The structured refusal is preferred; the plain detail stands in when there is none. Path
      // and reason go in together, so percent signs in the path stay as they are.
      return QStringLiteral("途中経過のファイルが保存先のファイルと合わないため、続きから取得できません：%1\n（%2）")
          .arg(path, failure.refusal ? ResumeRefusalText(*failure.refusal) : detail);
    case korvel::RunFailureKind::EarlierFileUnreadable:
      return QStringLiteral("取得済みのファイルを読み込めませんでした。\n（%1）").arg(detail);
    case korvel::RunFailureKind::Internal: break;
  }
  return QStringLiteral("取得中にエラーが起きました。\n（%1）").arg(detail);
}

QString RefreshFailureText(const korvel::RefreshResult& result) {
  // Tested first, because this message names no page and uses neither the failure nor the status.
  if (result.read_nothing)
    return QStringLiteral("サイトのページから1件も読み取れなかったため、更新を取り消しました。表は元のままです。");
  // Page and reason are filled in one pass: the page's text may hold percent escapes such as %20,
  // which a second arg call would take for a place to fill.
  return QStringLiteral("ページを取得できなかったため、更新を取り消しました。表は元のままです。\n%1\n%2")
      .arg(QString::fromStdString(result.failed_page), FetchFailureText(result.failure, result.failed_status));
}

}  // namespace korvel::app
