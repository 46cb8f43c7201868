/*
 * Turns a request path into a page by splitting it at the slashes and choosing on the first piece
 * and the number of pieces. Codes and ids are looked up in the data or decoded by the model before
 * a page is built, and whatever does not resolve gets the 404 page. The search for a neighbouring
 * business reuses the same splitting and id check.
 */
#include "demo/site_routes.h"

#include <algorithm>
#include <vector>

namespace korvel::demo {

namespace {

// "a/b/" -> {"a", "b", ""}: a final empty piece marks a folder path.
std::vector<std::string_view> Pieces(std::string_view path) {
  // Holds at least one piece on return, even for an empty path, so callers may read the first
  // without a check.
  std::vector<std::string_view> out;
  size_t start = 0;
  for (;;) {
    size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      out.push_back(path.substr(start));
      return out;
    }
    out.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

bool AllDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A prefecture number written with two digits ("01" to "47").
int TwoDigitNumber(std::string_view s) {
  // "07" gives 7, while "7" and "007" give -1.
  return s.size() == 2 && AllDigits(s) ? (s[0] - '0') * 10 + (s[1] - '0') : -1;
}

// "N.html" with N = 1, 2, ... written without leading zeros; 0 otherwise.
int PageNumber(std::string_view s) {
  constexpr std::string_view kExt = ".html";
  if (s.size() <= kExt.size() || s.substr(s.size() - kExt.size()) != kExt) return 0;
  std::string_view digits = s.substr(0, s.size() - kExt.size());
  // Six digits at most keep stoi within int. "12.html" gives 12, "01.html" gives 0.
  if (!AllDigits(digits) || digits[0] == '0' || digits.size() > 6) return 0;
  return std::stoi(std::string(digits));
}

}  // namespace

Answer SiteRoutes::Get(std::string_view path) const {
  const SiteData& data = model_.data();
  auto not_found = [&] { return Answer{404, pages_.NotFound()}; };
  if (path.empty() || path[0] != '/') return not_found();
  const std::vector<std::string_view> p = Pieces(path.substr(1));
  const size_t n = p.size();

  if (n == 1 && p[0].empty()) return {200, pages_.Top()};

  if (p[0] == "phonebook") {
    if (n == 2 && p[1].empty()) return {200, pages_.CategoryIndex()};
    if (n == 3 && p[2].empty()) {
      // Genres and kinds share this form of path; a code found in both would show the genre.
      if (int g = data.FindGenre(p[1]); g >= 0) return {200, pages_.GenrePage(g)};
      if (int k = data.FindKind(p[1]); k >= 0) return {200, pages_.KindPage(k)};
      return not_found();
    }
    const int kind = n >= 3 ? data.FindKind(p[1]) : -1;
    if (kind < 0) return not_found();
    if (n == 4 && p[3].empty()) {
      const int area = data.FindArea(TwoDigitNumber(p[2]));
      return area >= 0 ? Answer{200, pages_.CategoryPage(kind, area)} : not_found();
    }
    if (n == 4) {
      const int city = data.FindCity(p[2]);
      const int page = PageNumber(p[3]);
      // An empty listing still has page 1, so that page answers 200.
      if (city < 0 || page < 1 || page > model_.ListingPages(city, kind)) return not_found();
      return {200, pages_.ListingPage(city, kind, page)};
    }
    return not_found();
  }

  if (p[0] == "address" && n == 3 && p[2].empty()) {
    if (int area = data.FindArea(TwoDigitNumber(p[1])); area >= 0) return {200, pages_.AddressPage(area)};
    if (int city = data.FindCity(p[1]); city >= 0) return {200, pages_.CityPage(city)};
    return not_found();
  }

  if (p[0] == "spot" && n == 3 && p[2].empty()) {
    int city, kind, number;
    // The three numbers are unset until ParseSpotId succeeds, so they must not be read before this
    // test.
    if (!model_.ParseSpotId(p[1], &city, &kind, &number)) return not_found();
    return {200, pages_.DetailPage(model_.MakeBusiness(city, kind, number))};
  }
  return not_found();
}

std::string SiteRoutes::OtherBusinessPath(std::string_view path) const {
  // substr(1) would throw on an empty path.
  const std::vector<std::string_view> p = Pieces(path.substr(path.empty() ? 0 : 1));
  int city, kind, number;
  if (p.size() != 3 || p[0] != "spot" || !p[2].empty() || !model_.ParseSpotId(p[1], &city, &kind, &number)) return {};
  const std::vector<int> listing = model_.Listing(city, kind);
  if (listing.size() < 2) return {};
  const auto at = std::find(listing.begin(), listing.end(), number);
  // The last entry wraps to the first: in a listing of 11, 1, 2 the entry 11 leads to 1, and 2
  // leads to 11.
  const auto other = at == listing.end() || at + 1 == listing.end() ? listing.begin() : at + 1;
  return "/" + model_.MakeBusiness(city, kind, *other).path;
}

}  // namespace korvel::demo
