/*
 * Computes a made-up business directory by hashing a seed with codes, numbers and labels instead
 * of storing entries. A size per municipality and a popularity per kind set how many businesses a
 * pair starts with; later editions append numbers and close some, and the resulting listing feeds
 * counts and page totals. Municipality, kind and number together identify a business: its name,
 * address and phone are drawn from them, and its page id is a reversible scramble of them. An
 * entry may stand for a sibling kind's business, so closing, paths and details first resolve which
 * kind owns the number.
 */
#include "demo/site_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "demo/hashing.h"

namespace korvel::demo {

namespace {

// One word as written and as read. Name and reading are joined from the same words in the same
// order, so さくら and 屋 give さくら屋 with the reading さくらや.
struct Word {
  const char* text;
  const char* kana;
};

constexpr Word kStems[] = {
    {"さくら", "さくら"},   {"山田", "やまだ"},       {"田中", "たなか"},     {"鈴木", "すずき"},
    {"佐藤", "さとう"},     {"高橋", "たかはし"},     {"中村", "なかむら"},   {"小林", "こばやし"},
    {"加藤", "かとう"},     {"吉田", "よしだ"},       {"松本", "まつもと"},   {"井上", "いのうえ"},
    {"木村", "きむら"},     {"林", "はやし"},         {"清水", "しみず"},     {"森", "もり"},
    {"池田", "いけだ"},     {"橋本", "はしもと"},     {"石川", "いしかわ"},   {"前田", "まえだ"},
    {"藤田", "ふじた"},     {"岡田", "おかだ"},       {"後藤", "ごとう"},     {"長谷川", "はせがわ"},
    {"村上", "むらかみ"},   {"みどり", "みどり"},     {"ひまわり", "ひまわり"}, {"あおば", "あおば"},
    {"富士", "ふじ"},       {"大和", "やまと"},       {"丸福", "まるふく"},   {"一番", "いちばん"},
    {"朝日", "あさひ"},     {"若竹", "わかたけ"},     {"千代田", "ちよだ"},   {"平和", "へいわ"},
    {"日の出", "ひので"},   {"福寿", "ふくじゅ"},     {"光", "ひかり"},       {"東洋", "とうよう"},
};

constexpr Word kShapes[] = {
    {"商店", "しょうてん"},     {"本店", "ほんてん"},   {"堂", "どう"},         {"屋", "や"},
    {"本舗", "ほんぽ"},         {"亭", "てい"},         {"館", "かん"},         {"会館", "かいかん"},
    {"センター", "せんたー"},   {"事務所", "じむしょ"}, {"工房", "こうぼう"},   {"企画", "きかく"},
    {"サービス", "さーびす"},   {"産業", "さんぎょう"}, {"商会", "しょうかい"}, {"製作所", "せいさくしょ"},
    {"クリニック", "くりにっく"}, {"スタジオ", "すたじお"}, {"ハウス", "はうす"}, {"苑", "えん"},
};

constexpr Word kTowns[] = {
    {"中央", "ちゅうおう"},     {"本町", "ほんまち"},       {"栄町", "さかえまち"},   {"緑町", "みどりちょう"},
    {"旭町", "あさひまち"},     {"東町", "ひがしまち"},     {"西町", "にしまち"},     {"南町", "みなみまち"},
    {"北町", "きたまち"},       {"新町", "しんまち"},       {"大通", "おおどおり"},   {"駅前", "えきまえ"},
    {"幸町", "さいわいちょう"}, {"若葉", "わかば"},         {"桜木町", "さくらぎちょう"}, {"宮前", "みやまえ"},
    {"元町", "もとまち"},       {"港町", "みなとまち"},     {"寿町", "ことぶきちょう"}, {"松原", "まつばら"},
    {"春日", "かすが"},         {"青葉", "あおば"},         {"錦町", "にしきちょう"}, {"末広町", "すえひろちょう"},
    {"八幡町", "やはたまち"},   {"昭和町", "しょうわちょう"}, {"住吉町", "すみよしちょう"}, {"花園", "はなぞの"},
    {"日吉町", "ひよしちょう"}, {"城東", "じょうとう"},     {"城西", "じょうさい"},   {"山手町", "やまてちょう"},
};

// Characters cp932 cannot hold: kanji outside JIS X 0208 and its extensions, an emoji.
constexpr Word kRareStems[] = {
    {"𠮷田", "よしだ"}, {"鷗", "かもめ"}, {"𩸽", "ほっけ"}, {"にこにこ😊", "にこにこ"},
};

// Names that begin with a sign a spreadsheet takes for the start of a formula.
constexpr Word kSignedStems[] = {
    {"@ほーむ", "あっとほーむ"}, {"+ぷらす", "ぷらす"},
};

constexpr Word kRareTowns[] = {
    {"𠮷野町", "よしのちょう"}, {"鷗台", "かもめだい"},
};

// Rough position of each prefecture's seat, by prefecture number (latitude, longitude).
constexpr double kSeats[48][2] = {
    {35.690, 139.692},  // unknown prefectures sit in Tokyo
    {43.064, 141.347}, {40.824, 140.740}, {39.704, 141.153}, {38.269, 140.872}, {39.719, 140.102},
    {38.240, 140.364}, {37.750, 140.468}, {36.342, 140.447}, {36.566, 139.884}, {36.391, 139.061},
    {35.857, 139.649}, {35.605, 140.123}, {35.690, 139.692}, {35.448, 139.642}, {37.902, 139.023},
    {36.695, 137.211}, {36.594, 136.626}, {36.065, 136.222}, {35.664, 138.568}, {36.651, 138.181},
    {35.391, 136.722}, {34.977, 138.383}, {35.180, 136.907}, {34.730, 136.509}, {35.004, 135.869},
    {35.021, 135.756}, {34.686, 135.520}, {34.691, 135.183}, {34.685, 135.833}, {34.226, 135.168},
    {35.504, 134.238}, {35.472, 133.051}, {34.662, 133.935}, {34.397, 132.460}, {34.186, 131.471},
    {34.066, 134.559}, {34.340, 134.043}, {33.842, 132.766}, {33.560, 133.531}, {33.606, 130.418},
    {33.249, 130.299}, {32.745, 129.874}, {32.790, 130.742}, {33.238, 131.613}, {31.911, 131.424},
    {31.560, 130.558}, {26.212, 127.681},
};

// N comes from the array's type, so a table can grow without touching the callers, though a new
// length can change picks already made for a seed.
template <typename T, size_t N>
const T& Pick(const T (&list)[N], const Hash& h) {
  return list[h.Below(N)];
}

bool EndsWith(std::string_view s, std::string_view tail) {
  // The length test must come first: size() is unsigned, so a tail longer than s would make the
  // subtraction wrap.
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Decimal digits in full width ("１２").
std::string FullWidth(long n) {
  std::string out;
  for (char c : std::to_string(n)) {
    // The ten digits share their first two UTF-8 bytes and differ only in the third: 7 ends in
    // 0x97.
    out += "\xEF\xBC";
    out += static_cast<char>(0x90 + (c - '0'));  // U+FF10 + digit
  }
  return out;
}

std::string Format(const char* fmt, auto... args) {
  // Ample for the short codes built here; snprintf would cut a longer text to 63 bytes.
  char buf[64];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// Covers one half of a 48-bit id.
constexpr uint64_t kMask24 = 0xFFFFFF;

// Keyed by codes rather than table positions, and by a label per detail, so drawing one more
// detail leaves the others as they were. The edition is not part of the key, so a business keeps
// its details from edition to edition.
Hash SpotHash(uint64_t seed, const City& c, const Kind& k, int number, std::string_view what) {
  return Hash(seed).Add("spot").Add(c.code).Add(k.code).Add(number).Add(what);
}

}  // namespace

// Values below 1 fall back to a default, which keeps ListingPages from dividing by zero and gives
// Listing a first edition to start from. The data is held by reference and must outlive the model.
SiteModel::SiteModel(const SiteData& data, uint64_t seed, int edition, int entries_per_page)
    : data_(data), seed_(seed), entries_per_page_(entries_per_page < 1 ? kEntriesPerPage : entries_per_page),
      edition_(edition < 1 ? 1 : edition) {
  // One entry per municipality in table order, so city_size_ shares its index with data_.cities.
  // The name endings for village and town shrink the draw: 0.8 becomes 0.2 or 0.44.
  for (const City& c : data_.cities) {
    double size = Hash(seed_).Add("city-size").Add(c.code).Unit();
    if (EndsWith(c.name, "村"))
      size *= 0.25;
    else if (EndsWith(c.name, "町"))
      size *= 0.55;
    city_size_.push_back(size);
  }
  for (const Kind& k : data_.kinds) kind_pop_.push_back(Hash(seed_).Add("kind-pop").Add(k.code).Unit());
}

// Many pairs have none, many a few, some more than one listing page holds.
int SiteModel::FirstEditionCount(int city, int kind) const {
  const double w = city_size_[city] * kind_pop_[kind];
  // The chance of having no business falls from 0.92 for w near 0 to 0.22 for w near 1.
  const double none = 0.92 - 0.7 * std::sqrt(w);
  const double u = Hash(seed_).Add("count").Add(data_.cities[city].code).Add(data_.kinds[kind].code).Unit();
  if (u < none) return 0;
  // Stretches what is left of the draw back to 0..1; the cube below then favours small counts.
  // With w = 0.25, none is 0.57; u = 0.785 gives v = 0.5, and 20.5 * 0.125 = 2.56 is cut to 2, so
  // the count is 3.
  const double v = (u - none) / (1 - none);
  return 1 + static_cast<int>((3 + 140 * std::pow(w, 1.5)) * v * v * v);
}

// New businesses of an edition: a share of the first edition's, rounded at
// random so that small and empty pairs gain one now and then.
int SiteModel::OpenedIn(int city, int kind, int edition, int first_edition_count) const {
  // The cast below cuts the fraction, so adding u rounds up with a chance equal to that fraction.
  // Ten first businesses give 0.42 + u, which is one opening when u reaches 0.58; an empty pair
  // needs u of at least 0.98.
  const double u = Hash(seed_).Add("opened").Add(data_.cities[city].code).Add(data_.kinds[kind].code).Add(uint64_t(edition)).Unit();
  return static_cast<int>(kOpenedPerEdition * first_edition_count + 0.02 + u);
}

// Draws once for each edition after the opening one. A later edition only adds draws to the same
// earlier ones, so a closed business stays closed. The call for another kind goes one level deep,
// because ListedFrom never returns a kind whose entry lists a third.
bool SiteModel::ClosedBy(int city, int kind, int number, int opened) const {
  // An entry listing another kind's business goes when that business goes.
  if (const int from = ListedFrom(city, kind, number); from >= 0) return ClosedBy(city, from, number, 1);
  for (int e = opened + 1; e <= edition_; ++e) {
    const double u = Hash(seed_).Add("closed").Add(data_.cities[city].code).Add(data_.kinds[kind].code)
                         .Add(uint64_t(number)).Add(uint64_t(e)).Unit();
    if (u < kClosedPerEdition) return true;
  }
  return false;
}

std::vector<int> SiteModel::Listing(int city, int kind) const {
  const int first = FirstEditionCount(city, kind);
  std::vector<int> numbers;
  // Nothing can have closed yet, so the numbers are simply 1 to first.
  if (edition_ == 1) {
    for (int n = 1; n <= first; ++n) numbers.push_back(n);
    return numbers;
  }
  // Numbers go on after the first edition's, edition by edition.
  std::vector<std::pair<int, int>> ranges = {{1, first}};  // first and last number of each edition
  // Numbers are handed out before closings are looked at, so a closed business leaves a gap and
  // its number is not used again.
  int next = first + 1;
  for (int e = 2; e <= edition_; ++e) {
    const int opened = OpenedIn(city, kind, e, first);
    // An edition that opens nothing gets a range whose end lies before its start, such as 12 to
    // 11, and the loop below passes over it.
    ranges.emplace_back(next, next + opened - 1);
    next += opened;
  }
  // ranges[e - 1] belongs to edition e, which is also the opening edition that ClosedBy needs.
  for (int e = edition_; e >= 1; --e)
    for (int n = ranges[e - 1].first; n <= ranges[e - 1].second; ++n)
      if (!ClosedBy(city, kind, n, e)) numbers.push_back(n);
  return numbers;
}

int SiteModel::Count(int city, int kind) const {
  // Later editions need the whole listing, since closings leave gaps that the highest number does
  // not show.
  return edition_ == 1 ? FirstEditionCount(city, kind) : static_cast<int>(Listing(city, kind).size());
}

int SiteModel::PrefectureTotal(int area, int kind) const {
  int total = 0;
  // An entry that lists another kind's business counts here like the pair's own.
  for (int city : data_.areas[area].cities) total += Count(city, kind);
  return total;
}

bool SiteModel::ListsSpotsDirectly(int area, int kind) const {
  const int total = PrefectureTotal(area, kind);
  // A total of 0 is no direct list; with the limit at 3, totals of 1 to 3 are.
  return total > 0 && total <= kDirectListMax;
}

int SiteModel::ListingPages(int city, int kind) const {
  const int count = Count(city, kind);
  // Rounds up: with 20 per page, 40 entries fill 2 pages and 41 need 3.
  return count == 0 ? 1 : (count + entries_per_page_ - 1) / entries_per_page_;
}

// A four-round Feistel permutation of 48 bits, so detail ids look opaque but
// decode back to (municipality, kind, number).
uint64_t SiteModel::PermuteId(uint64_t v, bool inverse) const {
  // Bits above the 48th are dropped here, so callers must keep v below 2^48 for the inverse to
  // return the same value.
  uint64_t left = (v >> 24) & kMask24, right = v & kMask24;
  // The round function need not be reversible itself: undoing a step recomputes the same hash and
  // XORs it away.
  auto round = [&](uint64_t r, uint64_t x) { return Hash(seed_).Add("spot-id").Add(r).Add(x).Value() & kMask24; };
  if (!inverse) {
    for (uint64_t r = 0; r < 4; ++r) {
      uint64_t next = left ^ round(r, right);
      left = right;
      right = next;
    }
  } else {
    // The rounds run backwards, 3 down to 0. The test comes before the decrement because r is
    // unsigned and could never be below 0.
    for (uint64_t r = 4; r-- > 0;) {
      uint64_t prev = right ^ round(r, left);
      right = left;
      left = prev;
    }
  }
  return (left << 24) | right;
}

int SiteModel::SecondKind(int city, int kind, int number) const {
  const City& c = data_.cities[city];
  const Kind& k = data_.kinds[kind];
  const auto& siblings = data_.genres[k.genre].kinds;
  if (siblings.size() < 2 || SpotHash(seed_, c, k, number, "second-kind").Unit() >= 0.4) return -1;
  // The pick may land on the business's own kind, which counts as none, so fewer than 40% get a
  // second kind: with four siblings about 30%.
  const int other = siblings[SpotHash(seed_, c, k, number, "second-kind-pick").Below(siblings.size())];
  return other == kind ? -1 : other;
}

// Only first-edition entries take part, so an entry and the business it lists
// open together and close together in every edition.
bool SiteModel::MayListAnother(int city, int kind, int number) const {
  // The number test leaves out businesses opened later, whose numbers start after the first
  // edition's count.
  return number <= FirstEditionCount(city, kind) &&
         Hash(seed_).Add("listed-twice").Add(data_.cities[city].code).Add(data_.kinds[kind].code).Add(number).Unit() <
             kListedTwiceShare;
}

// The business of the same number of a sibling kind that names this kind as
// its second, unless that one lists another itself. Numbers differ within a
// pair and a business has one second kind, so a page is listed by at most two
// pairs and never twice by one.
int SiteModel::ListedFrom(int city, int kind, int number) const {
  if (!MayListAnother(city, kind, number)) return -1;
  const auto& siblings = data_.genres[data_.kinds[kind].genre].kinds;
  // Starts the search at a drawn sibling and wraps round, so that the first in the table is not
  // favoured: with four siblings and start 3 the order is 3, 0, 1, 2.
  const size_t start = Hash(seed_).Add("listed-from").Add(data_.cities[city].code).Add(data_.kinds[kind].code)
                           .Add(number).Below(siblings.size());
  for (size_t i = 0; i < siblings.size(); ++i) {
    const int other = siblings[(start + i) % siblings.size()];
    // Skipping siblings that may list another themselves rules out chains, on which the one-step
    // recursion in ClosedBy and MakeBusiness relies.
    if (other == kind || number > FirstEditionCount(city, other) || MayListAnother(city, other, number)) continue;
    if (SecondKind(city, other, number) == kind) return other;
  }
  return -1;
}

std::string SiteModel::SpotPath(int city, int kind, int number) const {
  // Both entries of a business listed twice get the same path, built from the kind that owns it.
  const int from = ListedFrom(city, kind, number);
  return OwnPath(city, from >= 0 ? from : kind, number);
}

std::string SiteModel::OwnPath(int city, int kind, int number) const {
  // Packs 16 bits each, so all three values must stay below 65536. City and kind are table
  // positions: moving a row in the data changes the ids.
  const uint64_t packed = (uint64_t(city) << 32) | (uint64_t(kind) << 16) | uint64_t(number);
  return "spot/" + std::to_string(PermuteId(packed, false)) + "/";
}

bool SiteModel::ParseSpotId(std::string_view id, int* city, int* kind, int* number) const {
  // Fifteen digits hold every 48-bit value and cannot overflow v. Leading zeros are refused so
  // that a business has one spelling of its id.
  if (id.empty() || id.size() > 15 || (id.size() > 1 && id[0] == '0')) return false;
  uint64_t v = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + uint64_t(c - '0');
  }
  // PermuteId would drop the higher bits, and two different ids would then lead to one business.
  if (v >> 48) return false;
  const uint64_t packed = PermuteId(v, true);
  const int c = int(packed >> 32), k = int((packed >> 16) & 0xFFFF), n = int(packed & 0xFFFF);
  // Any 48-bit value decodes to some triple, so the indexes must be checked before they reach the
  // tables.
  if (c >= int(data_.cities.size()) || k >= int(data_.kinds.size()) || n < 1) return false;
  if (edition_ == 1 ? n > Count(c, k) : !IsListed(c, k, n)) return false;  // closed or not opened yet
  if (ListedFrom(c, k, n) >= 0) return false;  // its entry lists another kind's page
  *city = c;
  *kind = k;
  *number = n;
  // The outputs are written only on success.
  return true;
}

bool SiteModel::IsListed(int city, int kind, int number) const {
  const std::vector<int> numbers = Listing(city, kind);
  return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

namespace {

// Each part of a business below is drawn from h(what): a hash of the business
// and the part's own name, so the parts are independent of each other.
template <typename SpotHashOf>
void NameBusiness(Business& b, const SpotHashOf& h) {
  // The signed draw is made only when the rare one fails, so its real share is 2% of the remaining
  // 97%.
  const Word& stem = h("rare-name").Unit() < SiteModel::kRareNameShare ? Pick(kRareStems, h("rare-stem"))
                     : h("signed-name").Unit() < SiteModel::kSignedNameShare ? Pick(kSignedStems, h("signed-stem"))
                                                                             : Pick(kStems, h("stem"));
  const Word& shape = Pick(kShapes, h("shape"));
  b.name = std::string(stem.text) + shape.text;
  b.kana = std::string(stem.kana) + shape.kana;
  if (h("branch").Unit() < 0.35) {
    const Word& branch = Pick(kTowns, h("branch-town"));
    b.name += std::string("　") + branch.text + "店";
    b.kana += std::string("　") + branch.kana + "てん";
  }
}

// The address after the municipality's: a town, its blocks and maybe a building.
template <typename SpotHashOf>
std::string StreetAddress(const SpotHashOf& h) {
  const Word& town = h("rare-town").Unit() < SiteModel::kRareTownShare ? Pick(kRareTowns, h("rare-town-pick")) : Pick(kTowns, h("town"));
  std::string address(town.text);
  // Below starts at 0, hence the 1 + for numbers that start at 1.
  const long block = 1 + long(h("block").Below(30)), lot = 1 + long(h("lot").Below(25));
  switch (h("address-form").Below(3)) {
    case 0: address += FullWidth(1 + long(h("chome").Below(9))) + "丁目" + FullWidth(block) + "－" + FullWidth(lot); break;
    case 1: address += FullWidth(block) + "－" + FullWidth(lot); break;
    default: address += FullWidth(1 + long(h("chome").Below(9))) + "丁目" + FullWidth(block) + "番" + FullWidth(lot) + "号"; break;
  }
  const double building = h("building").Unit();
  // Drawn even when no building follows; draws are keyed by label, so an unused one shifts
  // nothing.
  const Word& owner = Pick(kStems, h("building-name"));
  const long floor = 1 + long(h("floor").Below(8));
  if (building < 0.2)
    address += std::string("　") + owner.text + "ビル" + FullWidth(floor) + "Ｆ";
  else if (building < 0.35)
    address += std::string("（") + owner.text + "ビル" + FullWidth(floor) + "階）";
  return address;
}

template <typename SpotHashOf>
std::string PhoneNumber(const SpotHashOf& h) {
  // Each form comes to ten digits with the leading 0. The first group starts at 1, 10 or 100 so
  // that it fills its width.
  switch (h("phone-form").Below(3)) {
    case 0: return Format("0%d-%04d-%04d", 1 + int(h("p1").Below(9)), int(h("p2").Below(10000)), int(h("p3").Below(10000)));
    case 1: return Format("0%02d-%03d-%04d", 10 + int(h("p1").Below(90)), int(h("p2").Below(1000)), int(h("p3").Below(10000)));
    default: return Format("0%03d-%02d-%04d", 100 + int(h("p1").Below(900)), int(h("p2").Below(100)), int(h("p3").Below(10000)));
  }
}

// One to three stations, the first never named twice.
template <typename SpotHashOf>
std::vector<std::string> Stations(const SpotHashOf& h) {
  std::vector<std::string> names;
  const int stations = 1 + int(h("stations").Below(3));
  for (int i = 0; i < stations; ++i) {
    // The index is mixed into the hash because h takes only a label; without it each round would
    // draw the same town.
    std::string station = std::string(Pick(kTowns, Hash(h("station").Value()).Add(uint64_t(i))).text) + "駅";
    if (i == 0 || station != names.front()) names.push_back(std::move(station));
  }
  return names;
}

}  // namespace

Business SiteModel::MakeBusiness(int city, int kind, int number) const {
  // Another kind's entry yields the owner's business whole, with the owner's kind and path.
  if (const int from = ListedFrom(city, kind, number); from >= 0) return MakeBusiness(city, from, number);
  const City& c = data_.cities[city];
  const Kind& k = data_.kinds[kind];
  auto h = [&](std::string_view what) { return SpotHash(seed_, c, k, number, what); };

  Business b;
  b.city = city;
  b.kind = kind;
  b.number = number;
  b.path = OwnPath(city, kind, number);
  NameBusiness(b, h);

  b.kinds.push_back(kind);
  if (const int second = SecondKind(city, kind, number); second >= 0) b.kinds.push_back(second);

  b.postal = Format("〒%03d-%04d", int(h("postal-a").Below(1000)), int(h("postal-b").Below(10000)));
  const int area = data_.FindArea(c.area_id);
  // An unknown prefecture leaves its name out, and the address starts with the municipality.
  b.address = (area >= 0 ? data_.areas[area].name : std::string()) + c.name + StreetAddress(h);
  b.phone = PhoneNumber(h);
  b.stations = Stations(h);
  // Runs from 50 to 2440 in steps of 10.
  b.distance = "約" + std::to_string(50 + 10 * h("distance").Below(240)) + "m";
  b.elevation = "約" + std::to_string(h("elevation").Below(400)) + "m";

  const int seat = (c.area_id >= 1 && c.area_id <= 47) ? c.area_id : 0;
  const auto jitter = [&](std::string_view what, double span) { return (h(what).Unit() - 0.5) * span; };
  // The municipality's shift of up to 0.25 degrees is hashed without the number, so its businesses
  // share it and lie within 0.02 degrees of a common point. From a seat at 43.064, draws of 0.75
  // and 0.25 give 43.064 + 0.125 - 0.01 = 43.179.
  const double city_lat = (Hash(seed_).Add("city-lat").Add(c.code).Unit() - 0.5) * 0.5;
  const double city_lon = (Hash(seed_).Add("city-lon").Add(c.code).Unit() - 0.5) * 0.5;
  b.latitude = Format("%.6f", kSeats[seat][0] + city_lat + jitter("lat", 0.04));
  b.longitude = Format("%.6f", kSeats[seat][1] + city_lon + jitter("lon", 0.04));

  b.map_code = Format("%d %03d %03d*%02d", 1 + int(h("mc1").Below(999)), int(h("mc2").Below(1000)),
                      int(h("mc3").Below(1000)), int(h("mc4").Below(100)));
  return b;
}

}  // namespace korvel::demo
