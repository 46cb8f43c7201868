#include "cli/failure_text.h"

#include "common/encoding.h"
#include "platform/path_text.h"
#include "platform/system_error_text.h"

namespace korvel::cli {

namespace {

std::string ProxyName(const DownloadFailure& failure) {
  return failure.proxy.empty() ? "the proxy" : "the proxy " + failure.proxy;
}

// The system's reason in brackets, when the failure carries one.
std::string SystemReason(const std::error_code& error) {
  return error ? " (" + platform::SystemErrorText(error) + ")" : "";
}

const char* NotPageOfKindText(PageKind kind) {
  switch (kind) {
    case PageKind::Category: return "not a category page";
    case PageKind::Listing: return "not a listing page";
    case PageKind::Detail: return "not a detail page";
  }
  return "not a page of the site";
}

const char* PageProblemText(PageProblem problem) {
  switch (problem) {
    case PageProblem::None: return "a page";
    case PageProblem::Empty: return "not a page: empty answer";
    case PageProblem::NoFrame: return "not a page: no HTML document";
    case PageProblem::OtherEncoding: return "not a page in UTF-8";
  }
  return "not a page";
}

}  // namespace

std::string DownloadFailureText(const DownloadFailure& failure) {
  switch (failure.kind) {
    case DownloadError::ProxyUnreachable:
      return ProxyName(failure) + " could not be reached" + SystemReason(failure.system_error);
    case DownloadError::ProxyAuth:
      return ProxyName(failure) +
             " refused the request for want of credentials (HTTP 407); give a user name and password in the "
             "proxy's address (http://user:password@host:port)";
    case DownloadError::Timeout:
      if (failure.limit > 0) return "time-out: no whole answer within " + std::to_string(failure.limit) + " s";
      return "time-out";
    case DownloadError::BadRedirect:
      if (!failure.redirect_target.empty()) return "redirect refused: " + failure.redirect_target + " is not on the site";
      return "redirect refused: more than " + std::to_string(failure.limit) + " redirects";
    case DownloadError::TooLarge:
      if (failure.limit > 0) return "page too large (over " + std::to_string(failure.limit >> 20) + " MiB)";
      return "page too large";
    case DownloadError::Other:
      return "transfer failed (HTTP client error " + std::to_string(failure.client_code) + ")" +
             SystemReason(failure.system_error);
    default: return DownloadErrorName(failure.kind);
  }
}

std::string PageKindsText(PageKind kind) {
  switch (kind) {
    case PageKind::Category: return "category pages";
    case PageKind::Listing: return "listing pages";
    case PageKind::Detail: return "detail pages";
  }
  return "pages";
}

namespace {

std::string MissingPartText(PagePart part) {
  switch (part) {
    case PagePart::Name: return "no name on the title heading";
    case PagePart::Position: return "no position on the line where it is read";
    case PagePart::Address: return "no address on the line below its label";
    case PagePart::MapCode: return "no map code on the line below its label";
    case PagePart::MunicipalityList: return "no municipality list before the ranking heading";
    case PagePart::MunicipalityCount: return "a municipality line without its count in full-width brackets at its end";
    case PagePart::ListEnd: return "the municipality list does not end with the ranking heading";
    case PagePart::TableEnd: return "the entry table does not end with its form";
  }
  return "a part missing";
}

}  // namespace

std::string PageFailureText(const PageFailure& failure) {
  switch (failure.kind) {
    case PageFailureKind::Download: return DownloadFailureText(failure.download);
    case PageFailureKind::HttpStatus: return "HTTP " + std::to_string(failure.http_status);
    case PageFailureKind::NotAPage: return PageProblemText(failure.problem);
    case PageFailureKind::NotOfKind: return NotPageOfKindText(failure.expected);
    case PageFailureKind::NotWhole: return "not read whole: " + MissingPartText(failure.missing);
    case PageFailureKind::RedirectedElsewhere: return "redirected to another page: " + failure.other_address;
    case PageFailureKind::ListingCutShort:
      return "cut short: " + std::to_string(failure.entries_shown) + " entries where " +
             std::to_string(failure.entries_due) + " were due";
    case PageFailureKind::ListingLoopsBack: return "leads back to a page read before";
  }
  return "failed";
}

std::string FetchFailureText(const DownloadFailure& failure, long http_status) {
  if (http_status > 0) return "HTTP " + std::to_string(http_status);
  return DownloadFailureText(failure);
}

std::string FileFailureText(const platform::FileFailure& failure) {
  using platform::FileFailureKind;
  const std::string path = platform::PathToUtf8(failure.path);
  const std::string reason = failure.error ? ": " + platform::SystemErrorText(failure.error) : "";
  switch (failure.kind) {
    case FileFailureKind::Create: return "cannot create " + path + reason;
    case FileFailureKind::Open: return "cannot open " + path + reason;
    case FileFailureKind::Read: return "cannot read " + path + reason;
    case FileFailureKind::Write: return "cannot write " + path + reason;
    case FileFailureKind::Close: return "cannot close " + path + reason;
    case FileFailureKind::Lock: return "cannot lock " + path + reason;
    case FileFailureKind::Remove: return "cannot remove " + path + reason;
    case FileFailureKind::HeldByAnotherRun: return "another run is writing " + path;
    case FileFailureKind::SymbolicLink: return path + " is a symbolic link; refusing to write through it";
    case FileFailureKind::NotRegular: return path + " is not a regular file; refusing to write to it";
    case FileFailureKind::NotOpen: return "the result file is not open";
    case FileFailureKind::Deleted: return "the file " + path + " was deleted during the run";
    case FileFailureKind::Replaced: return "the file " + path + " was replaced by another file during the run";
    case FileFailureKind::Shortened: return "the file " + path + " was shortened by another program during the run";
    case FileFailureKind::Grown: return "the file " + path + " was written to by another program during the run";
  }
  return "cannot use " + path + reason;
}

const char* RunOptionFlag(RunOption option) {
  switch (option) {
    case RunOption::AllPages: return "--all-pages";
    case RunOption::PageCap: return "--page-cap";
    case RunOption::NoDuplicates: return "--no-duplicates";
    case RunOption::Encoding: return "--encoding";
    case RunOption::CsvGuard: return "--csv-guard";
    case RunOption::SkipKnown: return "--skip-known";
    case RunOption::GoneFile: return "--gone";
  }
  return "an option";
}

std::string ResumeRefusalText(const ResumeRefusal& refusal) {
  const std::string name = platform::PathToUtf8(refusal.file);
  switch (refusal.kind) {
    case ResumeRefusalKind::NoStartedRun: return "the journal " + name + " records no started run";
    case ResumeRefusalKind::UnreadableJournal: return name + " is not a journal Korvel can read";
    case ResumeRefusalKind::OtherSelection:
      return "the journal " + name + " belongs to a run of other areas, kinds or options";
    case ResumeRefusalKind::OtherSite:
      return "the interrupted run read the site " + Cp932ToUtf8(refusal.site_root) + ", this one would read " +
             Cp932ToUtf8(refusal.asked_site_root);
    case ResumeRefusalKind::OptionDiffers:
      return std::string(refusal.option ? RunOptionFlag(*refusal.option) : "an option") +
             " differs from the interrupted run's, which a resume keeps; give it as the run had it, or not at all";
    case ResumeRefusalKind::FileMissing: return "the result file " + name + " is missing";
    case ResumeRefusalKind::OtherFile:
      return name + " does not begin as the file the journal's run wrote: the journal is another file's";
    case ResumeRefusalKind::FileShorter:
      return name + " is shorter (" + std::to_string(refusal.count) + " bytes) than the journal records (" +
             std::to_string(refusal.expected) + " bytes)";
    case ResumeRefusalKind::FileChanged:
      return name + " holds rows the journal does not record: it was changed after the run stopped";
  }
  return "the journal of " + name + " does not fit it";
}

std::string RunFailureText(const RunFailure& failure) {
  switch (failure.kind) {
    case RunFailureKind::NoRunToContinue:
      return "there is no run to continue in " + platform::PathToUtf8(failure.path);
    case RunFailureKind::ResumeRefused:
      return "cannot resume: " + (failure.refusal ? ResumeRefusalText(*failure.refusal) : failure.detail);
    case RunFailureKind::EarlierFileUnreadable:
    case RunFailureKind::Internal: return failure.detail;
  }
  return failure.detail;
}

}  // namespace korvel::cli
