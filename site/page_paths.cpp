/*
 * Joins codes exactly as given into paths without a leading slash, because the site's root already
 * ends with one.
 */
#include "site/page_paths.h"

namespace korvel {

std::string CategoryPagePath(std::string_view cat_code, std::string_view prefecture) {
  return std::string(kCategoryIndexPath) + std::string(cat_code) + "/" + std::string(prefecture) + "/";
}

std::string ListingPagePath(std::string_view cat_code, std::string_view city_id, int page) {
  return std::string(kCategoryIndexPath) + std::string(cat_code) + "/" + std::string(city_id) + "/" +
         std::to_string(page) + ".html";
}

std::string AddressPagePath(int area_id) {
  const std::string number = std::to_string(area_id);
  // Pads to two digits: 7 gives "address/07/" and 13 gives "address/13/"; longer numbers stay
  // whole.
  return "address/" + std::string(number.size() < 2 ? "0" : "") + number + "/";
}

std::string GenrePagePath(std::string_view genre_code) {
  return std::string(kCategoryIndexPath) + std::string(genre_code) + "/";
}

}  // namespace korvel
