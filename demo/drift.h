// Changes of markup the directory site may make over the years, one at a
// time: what a run must notice instead of writing damaged rows or counts of 0.
#pragma once

#include <set>
#include <string>

namespace korvel::demo {

enum class Drift {
  // Detail pages.
  LabelRenamed,       // the 電話番号 label written another way
  LineUnderHeading,   // a badge line added under the business's name
  ValueOnLabelLine,   // each row's value on its label's line
  MapCodeFirst,       // the map-code row moved to the top of the table
  DetailCut,          // the page cut after the phone row, still closed with </html>
  // Category pages.
  ListClassRenamed,   // the municipality lines' class renamed
  CountBrackets,      // the count between half-width brackets
  CountOwnLine,       // the count on a line of its own
  RankingFirst,       // the ranking section moved above the list
  CategoryCut,        // the page cut after one municipality, still closed with </html>
};

// How a listing page spells its entries' links, and how a detail page
// redirects to its own address in another spelling.
struct LinkSpelling {
  bool absolute = false;       // http://host/spot/ID/
  bool host_relative = false;  // //host/spot/ID/
  bool query = false;          // /spot/ID/?from=list
  bool redirect_sid = false;   // /spot/ID/ answers 302 to /spot/ID/?sid=1
  bool redirect_index = false; // /spot/ID/ answers 302 to /spot/ID/index.html

  bool empty() const { return !absolute && !host_relative && !query && !redirect_sid && !redirect_index; }
};

// A listing page (body class page-listing) with its entry links spelled so;
// host is the site's "host:port". Other pages as they are.
std::string Respelled(std::string page, const LinkSpelling& spelling, const std::string& host);

// The page with the drifts of its kind applied (a detail page: body class
// page-spot; a category page: page-category); other pages as they are.
std::string Drifted(std::string page, const std::set<Drift>& drifts);

}  // namespace korvel::demo
