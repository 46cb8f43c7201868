// Where the site keeps its pages: every page Korvel asks for, as a path
// relative to the site's root (which ends with "/").
#pragma once

#include <string>
#include <string_view>

namespace korvel {

// The word every category, listing and genre path begins with.
inline constexpr std::string_view kCategoryPathWord = "phonebook";
// What a municipality's link on an address page holds.
inline constexpr std::string_view kAddressLinkPath = "/address/";

// A prefecture's category page of one kind: "phonebook/KIND/PP/".
std::string CategoryPagePath(std::string_view cat_code, std::string_view prefecture);
// Page number page (from 1) of a pair's listing: "phonebook/KIND/CITY/N.html".
std::string ListingPagePath(std::string_view cat_code, std::string_view city_id, int page);

// The pages the maintenance refresh reads: a prefecture's address page, the
// category index and a genre's page.
std::string AddressPagePath(int area_id);  // "address/NN/"
inline constexpr std::string_view kCategoryIndexPath = "phonebook/";
std::string GenrePagePath(std::string_view genre_code);  // "phonebook/CODE/"

}  // namespace korvel
