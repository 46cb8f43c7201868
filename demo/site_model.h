// The made-up contents of the demo site: how many businesses each
// (municipality, kind of business) pair has, and each business's details.
// Everything is a pure function of the seed and the names involved.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "demo/site_data.h"

namespace korvel::demo {

struct Business {
  int city = 0, kind = 0, number = 0;
  std::string path;        // site path of the detail page, "spot/<id>/"
  std::string name;        // may hold a full-width space before the branch name
  std::string kana;
  std::vector<int> kinds;  // its kinds of business, the listed one first
  std::string postal;      // "〒" and the code in ASCII: "〒060-0042"
  std::string address;     // prefecture, municipality, then full-width digits, hyphens, brackets
  std::string phone;
  std::vector<std::string> stations;
  std::string distance;    // "約450m"
  std::string elevation;   // "約18m"
  std::string latitude, longitude;  // "43.062096", "141.354376"
  std::string map_code;    // "9 522 345*12"
};

class SiteModel {
 public:
  static constexpr int kEntriesPerPage = 20;
  // A prefecture with at most this many businesses of a kind shows them on its
  // category page as numbered rows instead of one line per municipality.
  static constexpr int kDirectListMax = 3;

  // Each edition after the first opens a few percent of new businesses and
  // closes a few, so that a later harvest has something new to find.
  static constexpr double kOpenedPerEdition = 0.04;
  static constexpr double kClosedPerEdition = 0.03;

  // Some entries of a listing are a business of another kind of the same
  // genre that names this kind as its second one: the same detail page is
  // listed twice, which the option against duplicates removes.
  static constexpr double kListedTwiceShare = 0.25;  // of the entries that may do so
  // Names and addresses that hold characters cp932 cannot (rare kanji, an emoji).
  static constexpr double kRareNameShare = 0.03;
  static constexpr double kRareTownShare = 0.03;
  // Names that begin with "@" or "+", for the guard against formula injection.
  static constexpr double kSignedNameShare = 0.02;

  // entries_per_page: what a full listing page shows (kEntriesPerPage unless
  // the site is told to page otherwise).
  SiteModel(const SiteData& data, uint64_t seed, int edition = 1, int entries_per_page = kEntriesPerPage);

  const SiteData& data() const { return data_; }
  int edition() const { return edition_; }
  int EntriesPerPage() const { return entries_per_page_; }

  // The numbers of a pair's open businesses in listing order: the newest
  // edition's first, then the older ones, each in number order.
  std::vector<int> Listing(int city, int kind) const;
  int Count(int city, int kind) const;
  bool IsListed(int city, int kind, int number) const;
  int PrefectureTotal(int area, int kind) const;  // area: index into data().areas
  bool ListsSpotsDirectly(int area, int kind) const;
  int ListingPages(int city, int kind) const;  // at least 1, also for an empty listing

  // The detail page of a pair's entry: for an entry that lists another kind's
  // business, that business's page.
  std::string SpotPath(int city, int kind, int number) const;
  // Reads the <id> of "spot/<id>/"; false unless it names an existing business.
  bool ParseSpotId(std::string_view id, int* city, int* kind, int* number) const;
  // The business of a pair's entry (another kind's for an entry that lists it).
  Business MakeBusiness(int city, int kind, int number) const;

 private:
  uint64_t PermuteId(uint64_t v, bool inverse) const;
  int FirstEditionCount(int city, int kind) const;
  int OpenedIn(int city, int kind, int edition, int first_edition_count) const;
  bool ClosedBy(int city, int kind, int number, int opened) const;
  int SecondKind(int city, int kind, int number) const;  // -1: none
  // The kind whose business of the same number this entry lists; -1 when the
  // entry is the pair's own business.
  int ListedFrom(int city, int kind, int number) const;
  bool MayListAnother(int city, int kind, int number) const;
  std::string OwnPath(int city, int kind, int number) const;

  const SiteData& data_;
  uint64_t seed_;
  int entries_per_page_ = kEntriesPerPage;
  int edition_;
  std::vector<double> city_size_;   // 0..1, small for towns and villages
  std::vector<double> kind_pop_;    // 0..1, how common a kind of business is
};

}  // namespace korvel::demo
