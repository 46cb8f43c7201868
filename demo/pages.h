// The page templates of the demo site, all in one place: this file pair is the
// project's own record of the lines the scanners look for.
#pragma once

#include <string>
#include <string_view>

#include "demo/faults.h"
#include "demo/site_model.h"

namespace korvel::demo {

class Pages {
 public:
  explicit Pages(const SiteModel& model);

  std::string Top() const;                                   // /
  std::string CategoryIndex() const;                         // phonebook/
  std::string GenrePage(int genre) const;                    // phonebook/GENRE/
  std::string KindPage(int kind) const;                      // phonebook/KIND/
  std::string CategoryPage(int kind, int area) const;        // phonebook/KIND/PP/
  std::string ListingPage(int city, int kind, int page) const;  // phonebook/KIND/CITYID/N.html
  std::string AddressPage(int area) const;                   // address/PP/
  std::string CityPage(int city) const;                      // address/CITYID/
  std::string DetailPage(const Business& b) const;           // spot/ID/
  std::string NotFound() const;
  std::string ErrorPage(int status) const;                   // 500, 503, 429
  // A maintenance notice, a login page or an access-limit page, whole
  // documents in the site's layout or bare (a front server's own page).
  std::string WallPage(WallKind kind, bool site_layout) const;

 private:
  class Html;
  Html Begin(std::string_view title, std::string_view body_class) const;
  std::string Finish(Html& page) const;
  void SpotRow(Html& page, int row_number, int city, int kind, int number) const;
  std::string MakeHeader() const;
  std::string MakeSidebar() const;
  static std::string MakeFooter();
  // The parts of a detail page, in page order.
  void PutSpotHead(Html& page, const Business& b, const std::string& pref) const;
  void PutSpotTable(Html& page, const Business& b) const;
  void PutSpotNeighbours(Html& page, const Business& b, int area) const;

  const SiteModel& model_;
  const SiteData& data_;
  std::string header_;   // after <body>: logo, search box, genre navigation
  std::string sidebar_;  // prefectures by region, notices
  std::string footer_;
};

}  // namespace korvel::demo
