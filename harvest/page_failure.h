// Why a page of the site failed, as data: each front end words it itself.
#pragma once

#include <string>

#include "common/download.h"
#include "site/page_check.h"
#include "site/page_contract.h"
#include "site/page_kind.h"

namespace korvel {

enum class PageFailureKind {
  Download,             // no answer: the transfer failed (download says how)
  HttpStatus,           // an error status (http_status)
  NotAPage,             // the answer cannot be a page (problem: empty, no HTML frame, another encoding)
  NotOfKind,            // a page, but not of the kind asked for (expected): a notice, a wall, a changed layout
  NotWhole,             // a page of its kind (expected) without a part a whole one holds (missing)
  RedirectedElsewhere,  // a detail or listing page answered from another address (other_address)
  ListingCutShort,      // a listing page with fewer entries (entries_shown) than the count left due (entries_due)
  ListingLoopsBack,     // a listing page that leads back to a page already read
};

struct PageFailure {
  PageFailureKind kind = PageFailureKind::Download;
  DownloadFailure download;
  long http_status = 0;
  PageProblem problem = PageProblem::None;
  PageKind expected = PageKind::Detail;
  PagePart missing = PagePart::Name;
  std::string other_address;
  int entries_shown = 0;
  int entries_due = 0;

  // A failed download (its failure) or an answer with an error status.
  static PageFailure Of(const DownloadResult& result) {
    PageFailure failure;
    if (!result.ok()) {
      failure.download = result.failure;
      failure.download.kind = result.error;
    } else {
      failure.kind = PageFailureKind::HttpStatus;
      failure.http_status = result.http_status;
    }
    return failure;
  }
  bool operator==(const PageFailure&) const = default;
};

}  // namespace korvel
