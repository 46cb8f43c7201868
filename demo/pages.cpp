// Page templates of the demo site.
//
// The scanners read pages line by line and recognise a line by the first bytes
// of its trimmed form or by a text inside it, so each marker line below is
// written on a line of its own, exactly in the form shown next to it. All
// other lines are scenery and are kept clear of those forms: no line of the
// shared layout begins "<h1", "<h2", "<dt", "<th", "<td", "<for" or "<sp", and
// "list-3\"", "table-num-bg\"" and "class=\"rb\"" appear only in the lines that
// mean them.
#include "demo/pages.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "demo/hashing.h"

namespace korvel::demo {

// Collects a page in one string. The text is open to the class's methods so that ready-made blocks
// can be appended whole, beside the lines written through L.
class Pages::Html {
 public:
  // One line: indentation, then the pieces joined.
  template <typename... Piece>
  Html& L(int indent, const Piece&... pieces) {
    // One call makes one line, and the scanners count lines, so a piece must not contain a
    // newline. Each indent step is two spaces.
    out.append(static_cast<size_t>(indent) * 2, ' ');
    (out.append(std::string_view(pieces)), ...);
    out += '\n';
    return *this;
  }
  std::string out;
};

namespace {

using Crumbs = std::vector<std::pair<std::string, std::string>>;  // (site path, label)

// L joins only pieces that convert to string_view, so numbers pass through here first. The
// temporary string lives until the call to L is over.
std::string N(long n) { return std::to_string(n); }

// Breadcrumbs; an empty path marks the current page.
void PutCrumbs(auto& h, const Crumbs& crumbs) {
  // Paths are given without their leading slash, which is added below, and the link to the top
  // page is put in front of the caller's crumbs. A page whose prefecture is unknown passes an
  // empty path and label, which gives an unlinked, blank item.
  h.L(2, "<ol class=\"breadcrumb\">");
  h.L(3, "<li class=\"breadcrumb-item\"><a href=\"/\">トップ</a></li>");
  for (const auto& [path, label] : crumbs) {
    if (path.empty())
      h.L(3, "<li class=\"breadcrumb-item current\">", label, "</li>");
    else
      h.L(3, "<li class=\"breadcrumb-item\"><a href=\"/", path, "\">", label, "</a></li>");
  }
  h.L(2, "</ol>");
}

// Prefecture ids appear in addresses with a leading zero: 3 becomes "03", 13 stays "13".
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

constexpr const char* kSiteName = "まちナビ電話帳";

constexpr struct {
  const char* name;
  // Both ends are inclusive area ids. The ranges run from 1 to 47 without gap or overlap, so the
  // sidebar lists an area in that span once; an area with an id outside it would not appear there.
  int first, last;
} kRegions[] = {
    {"北海道・東北", 1, 7}, {"関東", 8, 14}, {"中部", 15, 23}, {"近畿", 24, 30},
    {"中国", 31, 35},       {"四国", 36, 39}, {"九州・沖縄", 40, 47},
};

// Written into the head of each page Begin starts, one string per line. The rules name the list-3
// and table-num-bg classes without a closing quote, which the scanners' marker texts include, so
// the style block is not taken for entries.
constexpr const char* kStyle[] = {
    "body { margin: 0; font-family: \"Hiragino Kaku Gothic ProN\", Meiryo, sans-serif; color: #333; }",
    "a { color: #1a5fb4; text-decoration: none; }",
    "a:hover { text-decoration: underline; }",
    "#wrapper { max-width: 1080px; margin: 0 auto; }",
    "#header { border-bottom: 3px solid #e66100; padding: 8px 0; }",
    ".header-inner { display: flex; align-items: center; justify-content: space-between; }",
    ".site-logo img { display: block; }",
    ".site-catch { font-size: 12px; color: #777; }",
    ".search-box input[type=text] { width: 260px; padding: 4px; }",
    "#global-nav ul { display: flex; flex-wrap: wrap; list-style: none; margin: 0; padding: 0; }",
    "#global-nav li { margin-right: 12px; font-size: 13px; }",
    ".breadcrumb { display: flex; list-style: none; padding: 0; font-size: 12px; }",
    ".breadcrumb li + li::before { content: \"\\203A\"; margin: 0 6px; color: #999; }",
    "#container { display: flex; gap: 24px; }",
    "#main { flex: 1; min-width: 0; }",
    "#sidebar { width: 260px; font-size: 13px; }",
    ".page-title { font-size: 22px; border-left: 6px solid #e66100; padding-left: 8px; }",
    ".section-title { font-size: 18px; background: #f6f5f4; padding: 6px 8px; }",
    ".genre-title { font-size: 16px; margin-bottom: 4px; }",
    ".list-2, .list-3 { display: inline-block; margin: 2px 10px 2px 0; }",
    ".spot-table, .ranking-table, .spot-detail-table { width: 100%; border-collapse: collapse; }",
    ".spot-table th, .spot-table td { border: 1px solid #ddd; padding: 6px; }",
    ".table-num-bg { background: #e66100; color: #fff; text-align: center; width: 36px; }",
    ".spot-detail-table th { width: 160px; background: #f6f5f4; text-align: left; }",
    ".spot-detail-table td, .spot-detail-table th { border-bottom: 1px solid #ddd; padding: 8px; }",
    ".spot-kana { color: #777; font-size: 13px; margin-top: -8px; }",
    ".map-image { max-width: 100%; height: auto; border: 1px solid #ccc; }",
    ".pager a, .pager span { display: inline-block; min-width: 24px; padding: 2px 6px; border: 1px solid #ccc; }",
    ".pager .current { background: #e66100; color: #fff; }",
    ".side-box { border: 1px solid #ddd; margin-bottom: 16px; }",
    ".side-title { font-size: 14px; background: #5e5c64; color: #fff; margin: 0; padding: 6px; }",
    ".side-pref { display: inline-block; margin: 2px 6px; }",
    ".notice-list li { border-bottom: 1px dotted #ccc; padding: 4px 0; }",
    "#footer { margin-top: 32px; background: #3d3846; color: #eee; font-size: 12px; padding: 16px; }",
    "#footer a { color: #eee; }",
    ".copyright { text-align: center; margin-top: 12px; }",
    "@media (max-width: 768px) {",
    "  #container { display: block; }",
    "  #sidebar { width: auto; }",
    "  .search-box input[type=text] { width: 160px; }",
    "}",
};

// MakeFooter writes this after the page-top element, so the lookup in the second line finds it
// when the script runs. The click handler serves the links that carry a data-track attribute.
constexpr const char* kScript[] = {
    "(function () {",
    "  var toTop = document.getElementById('page-top');",
    "  if (!toTop) { return; }",
    "  window.addEventListener('scroll', function () {",
    "    toTop.style.display = window.pageYOffset > 400 ? 'block' : 'none';",
    "  });",
    "  toTop.addEventListener('click', function (e) {",
    "    e.preventDefault();",
    "    window.scrollTo({ top: 0, behavior: 'smooth' });",
    "  });",
    "  var links = document.querySelectorAll('a[data-track]');",
    "  for (var i = 0; i < links.length; i++) {",
    "    links[i].addEventListener('click', function () {",
    "      var key = this.getAttribute('data-track');",
    "      if (window.sessionStorage) { sessionStorage.setItem('last-click', key); }",
    "    });",
    "  }",
    "})();",
};

}  // namespace

// The header, sidebar and footer are the same on every page and are built once here. Members are
// initialised in the order the class declares them, so data_ must be declared ahead of header_ and
// sidebar_, whose builders read it.
Pages::Pages(const SiteModel& model)
    : model_(model), data_(model.data()), header_(MakeHeader()), sidebar_(MakeSidebar()), footer_(MakeFooter()) {}

std::string Pages::MakeHeader() const {
  Html h;
  h.L(0, "<header id=\"header\">");
  h.L(1, "<div class=\"header-inner\">");
  h.L(2, "<p class=\"site-logo\"><a href=\"/\"><img src=\"/assets/img/logo.png\" alt=\"", kSiteName,
      "\" width=\"180\" height=\"40\"></a></p>");
  h.L(2, "<p class=\"site-catch\">全国のお店・施設の住所と電話番号を探せる電話帳サイト</p>");
  // The search form must not open a line: a line beginning "<for" ends a listing table.
  h.L(2, "<div class=\"search-box\"><form action=\"/search/\" method=\"get\" role=\"search\">");
  h.L(3, "<input type=\"text\" name=\"q\" placeholder=\"店名・施設名・電話番号\" aria-label=\"キーワード\">");
  h.L(3, "<button type=\"submit\">検索</button>");
  h.L(2, "</form></div>");
  h.L(1, "</div>");
  h.L(1, "<nav id=\"global-nav\">");
  h.L(2, "<ul class=\"nav-list\">");
  h.L(3, "<li class=\"nav-item\"><a href=\"/\">トップ</a></li>");
  h.L(3, "<li class=\"nav-item\"><a href=\"/phonebook/\">ジャンルから探す</a></li>");
  // The class is nav-genre and not list-3 because this menu stands on every page with the shared
  // layout; with the marker class, a scan of any such page would pick up all genres.
  for (const Genre& g : data_.genres)
    h.L(3, "<li class=\"nav-genre\"><a href=\"/phonebook/", g.code, "/\">", g.name, "</a></li>");
  h.L(2, "</ul>");
  h.L(1, "</nav>");
  h.L(0, "</header>");
  // A member of a local object is not moved out by itself on return, so the move saves copying the
  // text.
  return std::move(h.out);
}

std::string Pages::MakeSidebar() const {
  Html s;
  s.L(1, "<aside id=\"sidebar\">");
  s.L(2, "<div class=\"side-box\">");
  s.L(3, "<h3 class=\"side-title\">都道府県から探す</h3>");
  // For each region all areas are walked and filtered by id, so areas keep the table's order
  // within their region, whatever that order is.
  for (const auto& region : kRegions) {
    s.L(3, "<p class=\"side-region\">", region.name, "</p>");
    s.L(3, "<ul class=\"side-prefs\">");
    for (const Area& a : data_.areas) {
      if (a.id < region.first || a.id > region.last) continue;
      s.L(4, "<li class=\"side-pref\"><a href=\"/address/", TwoDigits(a.id), "/\">", a.name, "</a></li>");
    }
    s.L(3, "</ul>");
  }
  s.L(2, "</div>");
  s.L(2, "<div class=\"side-box\">");
  s.L(3, "<h3 class=\"side-title\">お知らせ</h3>");
  s.L(3, "<ul class=\"notice-list\">");
  s.L(4, "<li><span class=\"date\">2024.04.01</span> 掲載情報を更新しました。</li>");
  s.L(4, "<li><span class=\"date\">2024.03.15</span> 一部の地域で住所表記を見直しました。</li>");
  s.L(4, "<li><span class=\"date\">2024.02.20</span> スマートフォン表示を改善しました。</li>");
  s.L(4, "<li><span class=\"date\">2024.01.10</span> 掲載情報の修正依頼フォームを公開しました。</li>");
  s.L(3, "</ul>");
  s.L(2, "</div>");
  s.L(2, "<div class=\"side-box side-ad\">");
  s.L(3, "<p class=\"ad-label\">広告</p>");
  s.L(3, "<a href=\"/info/advertise/\" data-track=\"side-ad\"><img src=\"/assets/img/banner_300x250.png\" alt=\"掲載のご案内\" width=\"250\" height=\"208\"></a>");
  s.L(2, "</div>");
  s.L(1, "</aside>");
  return std::move(s.out);
}

// Needs no site data, only fixed text. It also ends the document, so nothing can follow this
// block.
std::string Pages::MakeFooter() {
  Html f;
  f.L(0, "<footer id=\"footer\">");
  f.L(1, "<ul class=\"footer-links\">");
  f.L(2, "<li><a href=\"/info/about/\">このサイトについて</a></li>");
  f.L(2, "<li><a href=\"/info/terms/\">利用規約</a></li>");
  f.L(2, "<li><a href=\"/info/privacy/\">プライバシーポリシー</a></li>");
  f.L(2, "<li><a href=\"/info/correction/\">掲載情報の修正・削除</a></li>");
  f.L(2, "<li><a href=\"/info/contact/\">お問い合わせ</a></li>");
  f.L(1, "</ul>");
  f.L(1, "<p class=\"footer-note\">掲載情報は調査時点のものです。お出かけの際は事前に各施設へご確認ください。</p>");
  f.L(1, "<p class=\"copyright\">&copy; ", kSiteName, " All Rights Reserved.</p>");
  f.L(0, "</footer>");
  f.L(0, "<p id=\"page-top\"><a href=\"#wrapper\">ページの先頭へ</a></p>");
  // Closes the wrapper that Begin opens; header, footer and sidebar are fragments that balance
  // only when Begin and Finish put them together.
  f.L(0, "</div>");
  f.L(0, "<script src=\"/assets/js/common.js?v=20240401\" defer></script>");
  f.L(0, "<script>");
  for (const char* line : kScript) f.L(0, line);
  f.L(0, "</script>");
  f.L(0, "</body>");
  f.L(0, "</html>");
  return std::move(f.out);
}

// The document up to the start of the main column. The first line is never a
// marker line: the category scans skip a page's first line.
Pages::Html Pages::Begin(std::string_view title, std::string_view body_class) const {
  Html h;
  // Room for the layout and a fair number of rows, so that appending seldom reallocates; a longer
  // page still grows.
  h.out.reserve(32 * 1024);
  h.L(0, "<!DOCTYPE html>");
  h.L(0, "<html lang=\"ja\">");
  h.L(0, "<head>");
  h.L(0, "<meta charset=\"UTF-8\">");
  h.L(0, "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  h.L(0, "<title>", title, " | ", kSiteName, "</title>");
  h.L(0, "<meta name=\"description\" content=\"", title, "の住所・電話番号・地図・最寄り駅を掲載しています。\">");
  h.L(0, "<link rel=\"stylesheet\" href=\"/assets/css/common.css?v=20240401\">");
  h.L(0, "<link rel=\"icon\" href=\"/favicon.ico\">");
  h.L(0, "<style>");
  for (const char* line : kStyle) h.L(0, line);
  h.L(0, "</style>");
  h.L(0, "</head>");
  h.L(0, "<body class=\"", body_class, "\">");
  h.L(0, "<div id=\"wrapper\">");
  // The stored block already ends in a newline, so the next line starts cleanly.
  h.out += header_;
  h.L(0, "<div id=\"container\">");
  h.L(1, "<main id=\"main\">");
  // The wrapper, container and main elements are still open here. A page started with Begin must
  // end in Finish, which closes them.
  return h;
}

// Closes in the reverse order of Begin: the main column first, then the sidebar inside the
// container, then the container, and the footer closes the rest. The text is moved out of page, so
// the caller must not add to it afterwards.
std::string Pages::Finish(Html& page) const {
  page.L(1, "</main>");
  page.out += sidebar_;
  page.L(0, "</div>");
  page.out += footer_;
  return std::move(page.out);
}

// Uses third-level headings and the list-2 class throughout, so the top page offers the scanners
// no marker line although it lists the same genres as the category index.
std::string Pages::Top() const {
  Html h = Begin("全国の電話帳", "page-top");
  h.L(2, "<p class=\"page-lead\">ジャンルと地域から、全国のお店・施設の住所と電話番号を探せます。</p>");
  h.L(2, "<h3 class=\"block-title\">ジャンルから探す</h3>");
  h.L(2, "<ul class=\"top-genres\">");
  for (const Genre& g : data_.genres)
    h.L(3, "<li class=\"list-2\"><a href=\"/phonebook/", g.code, "/\">", g.name, "</a></li>");
  h.L(2, "</ul>");
  h.L(2, "<h3 class=\"block-title\">住所から探す</h3>");
  h.L(2, "<ul class=\"top-prefs\">");
  for (const Area& a : data_.areas)
    h.L(3, "<li class=\"list-2\"><a href=\"/address/", TwoDigits(a.id), "/\">", a.name, "</a></li>");
  h.L(2, "</ul>");
  return Finish(h);
}

// Category index: one genre line per genre, in table order.
//   <h2 class="genre-title"><a href="/phonebook/GENRE/">NAME</a></h2>
std::string Pages::CategoryIndex() const {
  Html h = Begin("ジャンル一覧", "page-phonebook");
  PutCrumbs(h, {{"", "ジャンル一覧"}});
  h.L(2, "<h1 class=\"page-title\">ジャンル一覧</h1>");
  h.L(2, "<p class=\"page-lead\">探したいお店・施設のジャンルを選んでください。</p>");
  // A heading without a link: the scan cuts no code from it.
  h.L(2, "<h2 class=\"section-title\">ジャンルから探す</h2>");
  for (const Genre& g : data_.genres) {
    h.L(2, "<div class=\"genre-block\">");
    h.L(3, "<h2 class=\"genre-title\"><a href=\"/phonebook/", g.code, "/\">", g.name, "</a></h2>");
    h.L(3, "<ul class=\"genre-kinds\">");
    // At most six kinds are shown as a preview. A genre with 6 kinds shows them all and gets no
    // further link; one with 7 shows six and the link to its own page.
    const size_t shown = std::min<size_t>(g.kinds.size(), 6);
    for (size_t i = 0; i < shown; ++i) {
      // A genre's kinds are positions in data_.kinds, not codes; codes are what goes into the
      // links.
      const Kind& k = data_.kinds[g.kinds[i]];
      h.L(4, "<li class=\"list-2\"><a href=\"/phonebook/", k.code, "/\">", k.name, "</a></li>");
    }
    if (g.kinds.size() > shown)
      h.L(4, "<li class=\"list-more\"><a href=\"/phonebook/", g.code, "/\">", g.name, "をすべて見る</a></li>");
    h.L(3, "</ul>");
    h.L(2, "</div>");
  }
  return Finish(h);
}

// Genre page: one kind line per kind of business of the genre.
//   <li class="list-3"><a href="/phonebook/KIND/">NAME</a></li>
std::string Pages::GenrePage(int genre) const {
  // genre is a position in data_.genres and is not checked here, so the caller must pass a valid
  // one. The other page methods treat kind, city and area the same way.
  const Genre& g = data_.genres[genre];
  Html h = Begin(g.name + "の電話帳", "page-genre");
  PutCrumbs(h, {{"phonebook/", "ジャンル一覧"}, {"", g.name}});
  h.L(2, "<h1 class=\"page-title\">", g.name, "の電話帳</h1>");
  h.L(2, "<p class=\"page-lead\">", g.name, "に含まれる業種は", N(long(g.kinds.size())), "種類です。業種を選んでください。</p>");
  h.L(2, "<ul class=\"kind-list\">");
  // These list-3 lines are what the scan collects, so each kind has to stay on one line and
  // nothing else on this page may use that class.
  for (int k : g.kinds)
    h.L(3, "<li class=\"list-3\"><a href=\"/phonebook/", data_.kinds[k].code, "/\">", data_.kinds[k].name, "</a></li>");
  h.L(2, "</ul>");
  h.L(2, "<h3 class=\"block-title\">ほかのジャンル</h3>");
  h.L(2, "<ul class=\"other-genres\">");
  // Both references point into the same table, so comparing addresses is enough to leave out the
  // current genre. The list-2 class keeps the other genres from being read as kinds.
  for (const Genre& other : data_.genres)
    if (&other != &g) h.L(3, "<li class=\"list-2\"><a href=\"/phonebook/", other.code, "/\">", other.name, "</a></li>");
  h.L(2, "</ul>");
  return Finish(h);
}

// A kind of business across the prefectures (scenery: no scan reads it).
std::string Pages::KindPage(int kind) const {
  const Kind& k = data_.kinds[kind];
  const Genre& g = data_.genres[k.genre];
  Html h = Begin(k.name + "の電話帳", "page-kind");
  PutCrumbs(h, {{"phonebook/", "ジャンル一覧"}, {"phonebook/" + g.code + "/", g.name}, {"", k.name}});
  h.L(2, "<h1 class=\"page-title\">", k.name, "の電話帳</h1>");
  h.L(2, "<p class=\"page-lead\">都道府県を選んでください。</p>");
  h.L(2, "<ul class=\"pref-list\">");
  // Counted by position because PrefectureTotal takes the area's position, while the link needs
  // the area's two-digit id; the two must not be mixed up.
  for (int a = 0; a < int(data_.areas.size()); ++a) {
    const Area& area = data_.areas[a];
    h.L(3, "<li class=\"list-2\"><a href=\"/phonebook/", k.code, "/", TwoDigits(area.id), "/\">", area.name,
        "</a><span class=\"count\">", N(model_.PrefectureTotal(a, kind)), "件</span></li>");
  }
  h.L(2, "</ul>");
  return Finish(h);
}

// One numbered row of a spot table. The row's first cell is the numbered row
// (listing entry) marker; its link sits two lines below it.
//   <td class="table-num-bg">1</td>
//   <td class="table-name">
//   <a href="/spot/ID/">NAME</a>
void Pages::SpotRow(Html& h, int row_number, int city, int kind, int number) const {
  // The business is made on the spot from its city, kind and number. row_number is only what the
  // first cell displays: in a ranking it is the rank, in a listing the place in the whole listing.
  const Business b = model_.MakeBusiness(city, kind, number);
  // CutListing finds rows by this exact opening tag and class; if it changes here and not there,
  // cutting a listing leaves the page whole without any message.
  h.L(3, "<tr class=\"spot-row\">");
  h.L(4, "<td class=\"table-num-bg\">", N(row_number), "</td>");
  h.L(4, "<td class=\"table-name\">");
  h.L(5, "<a href=\"/", b.path, "\" data-track=\"spot\">", b.name, "</a>");
  h.L(5, "<span class=\"table-kana\">", b.kana, "</span>");
  h.L(4, "</td>");
  h.L(4, "<td class=\"table-address\">", b.address, "</td>");
  h.L(4, "<td class=\"table-tel\">", b.phone, "</td>");
  h.L(3, "</tr>");
}

// Category page of a prefecture: one municipality line per municipality that has
// businesses of the kind, with its count in full-width brackets at the line end,
//   <li class="list-3"><a href="/phonebook/KIND/CITYID/1.html">NAME</a>（12）</li>
// then the heading that ends the useful part,
//   <h2 class="section-title">PREFの KIND 人気スポット</h2>
// followed by a ranking of numbered rows that the count scan must not reach.
// A prefecture with very few such businesses lists them directly as numbered
// rows before that heading instead (the scan then reads an approximate count).
std::string Pages::CategoryPage(int kind, int area) const {
  const Kind& k = data_.kinds[kind];
  const Genre& g = data_.genres[k.genre];
  const Area& a = data_.areas[area];
  // The total over the whole prefecture chooses the form of the page: none found, entries listed
  // directly, or a list of municipalities.
  const int total = model_.PrefectureTotal(area, kind);

  Html h = Begin(a.name + "の" + k.name, "page-category");
  PutCrumbs(h, {{"phonebook/" + g.code + "/", g.name}, {"phonebook/" + k.code + "/", k.name}, {"", a.name}});
  h.L(2, "<h1 class=\"page-title\">", a.name, "の", k.name, "</h1>");
  h.L(2, "<p class=\"page-lead\">", a.name, "の", k.name, "は", N(total), "件見つかりました。</p>");

  // Filled in the area's own order, without municipalities that have no such business. The
  // branches below read it in that order; it is sorted by count only once they are done.
  std::vector<std::pair<int, int>> ranked;  // (count, city)
  for (int c : a.cities)
    if (int n = model_.Count(c, kind); n > 0) ranked.emplace_back(n, c);

  if (total == 0) {
    h.L(2, "<p class=\"no-result\">該当するスポットは見つかりませんでした。</p>");
  } else if (model_.ListsSpotsDirectly(area, kind)) {
    h.L(2, "<h2 class=\"section-title\">", a.name, "の", k.name, "一覧</h2>");
    h.L(2, "<table class=\"spot-table\">");
    h.L(3, "<tr><th>No.</th><th>名称</th><th>所在地</th><th>電話番号</th></tr>");
    // One counter runs across all municipalities, so the rows are numbered through and do not
    // start again at 1 for each.
    int row = 0;
    for (const auto& [n, c] : ranked)
      for (int number : model_.Listing(c, kind)) SpotRow(h, ++row, c, kind, number);
    h.L(2, "</table>");
  } else {
    h.L(2, "<h2 class=\"section-title\">市区町村から探す</h2>");
    h.L(2, "<ul class=\"city-list\">");
    // LowerCount in faults.cpp edits this very line. It finds the link by its address up to the
    // closing quote and the number by the full-width brackets after it, so link, brackets and
    // count must stay together on one line.
    for (const auto& [n, c] : ranked)
      h.L(3, "<li class=\"list-3\"><a href=\"/phonebook/", k.code, "/", data_.cities[c].code, "/1.html\">",
          data_.cities[c].name, "</a>（", N(n), "）</li>");
    h.L(2, "</ul>");
  }

  // Written in all three cases, even when nothing was found, so the end of the useful part is
  // marked on every category page.
  h.L(2, "<h2 class=\"section-title\">", a.name, "の", k.name, " 人気スポット</h2>");
  // Stable, so equal counts keep the area's order and the ranking is the same on each request:
  // counts 3, 9, 9 become 9, 9, 3 with the earlier 9 still first.
  std::stable_sort(ranked.begin(), ranked.end(), [](auto& x, auto& y) { return x.first > y.first; });
  // Five at most, and fewer if fewer municipalities have such a business; resizing without this
  // test would add blank pairs.
  if (ranked.size() > 5) ranked.resize(5);
  h.L(2, "<table class=\"ranking-table\">");
  int rank = 0;
  // Shows the first business of each municipality's listing. front() needs a listing that is not
  // empty, which is why counts of 0 were kept out of ranked. With no businesses at all the table
  // is simply empty.
  for (const auto& [n, c] : ranked) SpotRow(h, ++rank, c, kind, model_.Listing(c, kind).front());
  h.L(2, "</table>");
  h.L(2, "<p class=\"more-link\"><a href=\"/phonebook/", k.code, "/\">ほかの都道府県の", k.name, "を見る</a></p>");
  return Finish(h);
}

// Listing page: entry rows (see SpotRow), then a form line that ends the table.
//   <form class="narrow-form" action="/phonebook/KIND/CITYID/1.html" method="get">
std::string Pages::ListingPage(int city, int kind, int page) const {
  const City& c = data_.cities[city];
  const Kind& k = data_.kinds[kind];
  // Below 0 when the municipality's prefecture is not in the data. The name then stays empty and
  // the breadcrumb is written without a link, so the page still comes out.
  const int area = data_.FindArea(c.area_id);
  const std::string pref = area >= 0 ? data_.areas[area].name : std::string();
  const std::vector<int> listing = model_.Listing(city, kind);
  const int count = static_cast<int>(listing.size()), pages = model_.ListingPages(city, kind);
  // Places in the listing count from 1. With 45 entries and 20 to a page, page 3 starts at (3 - 1)
  // * 20 + 1 = 41 and ends at min(45, 60) = 45.
  const int first = (page - 1) * model_.EntriesPerPage() + 1;
  const int last = std::min(count, page * model_.EntriesPerPage());
  const std::string base = "phonebook/" + k.code + "/" + c.code + "/";

  Html h = Begin(c.name + "の" + k.name + "（" + N(page) + "ページ目）", "page-listing");
  PutCrumbs(h, {{"phonebook/" + k.code + "/", k.name},
                {area >= 0 ? "phonebook/" + k.code + "/" + TwoDigits(c.area_id) + "/" : "", pref},
                {"", c.name}});
  h.L(2, "<h1 class=\"page-title\">", c.name, "の", k.name, "</h1>");
  // An empty listing still gets its table header and the form line below, so a scan meets the
  // usual structure with no entries in it.
  if (count == 0) {
    h.L(2, "<p class=\"page-lead\">", pref, c.name, "の", k.name, "は見つかりませんでした。</p>");
  } else {
    h.L(2, "<p class=\"page-lead\">", pref, c.name, "の", k.name, "：全", N(count), "件中 ", N(first), "～", N(last),
        "件を表示</p>");
  }
  h.L(2, "<table class=\"spot-table\">");
  h.L(3, "<tr>");
  h.L(4, "<th class=\"col-num\">No.</th>");
  h.L(4, "<th class=\"col-name\">名称</th>");
  h.L(4, "<th class=\"col-address\">所在地</th>");
  h.L(4, "<th class=\"col-tel\">電話番号</th>");
  h.L(3, "</tr>");
  // n is the place in the whole listing, so numbers continue from page to page: with 20 to a page,
  // page 2 begins at 21. The vector counts from 0, hence n - 1. For an empty listing or a page
  // past the end, first exceeds last and no row is written.
  for (int n = first; n <= last; ++n) SpotRow(h, n, city, kind, listing[n - 1]);
  h.L(2, "</table>");
  h.L(2, "<form class=\"narrow-form\" action=\"/", base, "1.html\" method=\"get\">");
  h.L(3, "<label>並び替え <select name=\"sort\"><option value=\"\">おすすめ順</option><option value=\"kana\">五十音順</option></select></label>");
  h.L(3, "<button type=\"submit\">表示</button>");
  h.L(2, "</form>");
  h.L(2, "<div class=\"pager\">");
  // The links to the previous and next page are left out at the two ends, so following the next
  // link stops at the last page.
  if (page > 1) h.L(3, "<a href=\"/", base, N(page - 1), ".html\" rel=\"prev\">前へ</a>");
  // Every page number is written, however many there are; the current one is plain text, not a
  // link.
  for (int p = 1; p <= pages; ++p) {
    if (p == page)
      h.L(3, "<span class=\"current\">", N(p), "</span>");
    else
      h.L(3, "<a href=\"/", base, N(p), ".html\">", N(p), "</a>");
  }
  if (page < pages) h.L(3, "<a href=\"/", base, N(page + 1), ".html\" rel=\"next\">次へ</a>");
  h.L(2, "</div>");
  return Finish(h);
}

// Address page of a prefecture: one line pair per municipality, a marker line
// and the link line directly below it.
//   <span class="rb">
//   <a href="/address/CITYID/">NAME</a>
std::string Pages::AddressPage(int area) const {
  const Area& a = data_.areas[area];
  Html h = Begin(a.name + "の住所一覧", "page-address");
  PutCrumbs(h, {{"", a.name}});
  h.L(2, "<h1 class=\"page-title\">", a.name, "の住所一覧</h1>");
  h.L(2, "<p class=\"page-lead\">", a.name, "の市区町村は", N(long(a.cities.size())), "件です。市区町村を選んでください。</p>");
  h.L(2, "<ul class=\"address-cities\">");
  // a.cities holds positions in data_.cities, and the link carries the municipality's code. One
  // that has no businesses at all is listed too, because no count is looked at here.
  for (int c : a.cities) {
    h.L(3, "<li class=\"address-item\">");
    // This line holds nothing but the marker. Putting the link on the same line, or a line between
    // the two, would break the pairing the scan relies on.
    h.L(4, "<span class=\"rb\">");
    h.L(5, "<a href=\"/address/", data_.cities[c].code, "/\">", data_.cities[c].name, "</a>");
    h.L(4, "</span>");
    h.L(3, "</li>");
  }
  h.L(2, "</ul>");
  return Finish(h);
}

// A municipality's kinds of business with their counts (scenery).
std::string Pages::CityPage(int city) const {
  const City& c = data_.cities[city];
  const int area = data_.FindArea(c.area_id);
  Html h = Begin(c.name + "の電話帳", "page-city");
  // When the prefecture is not found, path and label are both empty, so the crumb is a blank item
  // and not a link to a wrong address.
  PutCrumbs(h, {{area >= 0 ? "address/" + TwoDigits(c.area_id) + "/" : "", area >= 0 ? data_.areas[area].name : ""},
                {"", c.name}});
  h.L(2, "<h1 class=\"page-title\">", c.name, "の電話帳</h1>");
  // Each genre gets its heading, even if none of its kinds occurs here and its list stays empty;
  // kinds with a count of 0 are left out.
  for (const Genre& g : data_.genres) {
    h.L(2, "<h3 class=\"block-title\">", g.name, "</h3>");
    h.L(2, "<ul class=\"city-kinds\">");
    for (int k : g.kinds)
      if (int n = model_.Count(city, k); n > 0)
        h.L(3, "<li class=\"list-2\"><a href=\"/phonebook/", data_.kinds[k].code, "/", c.code, "/1.html\">",
            data_.kinds[k].name, "</a><span class=\"count\">", N(n), "件</span></li>");
    h.L(2, "</ul>");
  }
  return Finish(h);
}

// Detail page. The lines the extraction reads, in page order:
//   <h1 class="spot-name">NAME</h1>
//   <p class="spot-kana">KANA</p>                           (heading + 1)
//   <img ... src="/mapimage/?marker=spot|LON,LAT&amp;z=16 ...">  (heading + 3)
//   <dt>ジャンル</dt>, then one "<a " line per kind up to "</dd>"
//   <th scope="row">LABEL</th> and its value on the next line, for 住所, よみがな,
//   電話番号, 最寄り駅 (one "<a " line per station up to "</td>"),
//   最寄り駅からの距離, 標高 and, last, マップコード.
std::string Pages::DetailPage(const Business& b) const {
  // The business carries positions for its city and kind, both used unchecked here and in the
  // helpers below.
  const City& c = data_.cities[b.city];
  const Kind& k = data_.kinds[b.kind];
  const int area = data_.FindArea(c.area_id);
  const std::string pref = area >= 0 ? data_.areas[area].name : std::string();

  Html h = Begin(b.name + "（" + c.name + "／" + k.name + "）", "page-spot");
  PutCrumbs(h, {{"phonebook/" + k.code + "/", k.name},
                {area >= 0 ? "phonebook/" + k.code + "/" + TwoDigits(c.area_id) + "/" : "", pref},
                {"phonebook/" + k.code + "/" + c.code + "/1.html", c.name},
                {"", b.name}});
  h.L(2, "<article class=\"spot\">");
  // The order of these calls is the page order the extraction expects: name, map and genres first,
  // then the table. The neighbours come last and contain no heading, term or cell line that could
  // be taken for a value.
  PutSpotHead(h, b, pref);
  PutSpotTable(h, b);
  PutSpotNeighbours(h, b, area);
  h.L(3, "<div class=\"faq\">");
  h.L(4, "<p class=\"faq-q\">Q. 掲載されている電話番号につながりません。</p>");
  h.L(4, "<p class=\"faq-a\">A. 移転・閉店などで番号が変わっている場合があります。最新の情報は各店舗・施設へご確認ください。</p>");
  h.L(4, "<p class=\"faq-q\">Q. 掲載内容の修正を依頼するには？</p>");
  h.L(4, "<p class=\"faq-a\">A. ページ下部の「掲載情報の修正・削除を依頼する」からご連絡ください。</p>");
  h.L(3, "</div>");
  h.L(3, "<p class=\"correction\"><a href=\"/info/correction/?spot=", b.path, "\">掲載情報の修正・削除を依頼する</a></p>");
  h.L(2, "</article>");
  return Finish(h);
}

void Pages::PutSpotHead(Html& h, const Business& b, const std::string& pref) const {
  const City& c = data_.cities[b.city];
  const Kind& k = data_.kinds[b.kind];
  h.L(3, "<div class=\"spot-header\">");
  h.L(4, "<h1 class=\"spot-name\">", b.name, "</h1>");
  h.L(4, "<p class=\"spot-kana\">", b.kana, "</p>");
  // This line counts: the extraction finds the reading one line and the map image three lines
  // below the heading, and this opening tag is the second. A line added or removed in between
  // would make it read the wrong one.
  h.L(4, "<div class=\"spot-map\">");
  // Longitude comes first in the map address, the reverse of the coordinate row in the table
  // further down.
  h.L(5, "<img class=\"map-image\" src=\"/mapimage/?marker=spot|", b.longitude, ",", b.latitude,
      "&amp;z=16&amp;w=640&amp;h=320\" alt=\"", b.name, "の地図\" width=\"640\" height=\"320\" loading=\"lazy\">");
  h.L(5, "<p class=\"map-note\">地図上の位置は目安です。</p>");
  h.L(4, "</div>");
  h.L(3, "</div>");

  h.L(3, "<dl class=\"spot-summary\">");
  h.L(4, "<dt>エリア</dt>");
  // The area link shares its line with the surrounding tags, so the line does not begin with a
  // link as the genre lines below do.
  h.L(4, "<dd><a href=\"/address/", c.code, "/\">", pref, c.name, "</a></dd>");
  h.L(4, "<dt>ジャンル</dt>");
  h.L(4, "<dd>");
  // One link per line, with the opening and closing tags on lines of their own, because the
  // extraction reads link lines until the closing one. Several kinds therefore give several lines.
  for (int kind : b.kinds)
    h.L(5, "<a href=\"/phonebook/", data_.kinds[kind].code, "/\">", data_.kinds[kind].name, "</a>");
  h.L(4, "</dd>");
  h.L(3, "</dl>");

  h.L(3, "<p class=\"spot-description\">", b.name, "は", pref, c.name, "にある", k.name,
      "です。住所・電話番号・最寄り駅などの基本情報を掲載しています。</p>");
}

void Pages::PutSpotTable(Html& h, const Business& b) const {
  h.L(3, "<h3 class=\"block-title\">基本情報</h3>");
  h.L(3, "<table class=\"spot-detail-table\">");
  // Label and value go on consecutive lines, which is how the extraction pairs them: it finds the
  // label and takes the next line. A value must therefore fit on a single line.
  auto row = [&](std::string_view label, std::string_view value) {
    h.L(4, "<tr>");
    h.L(5, "<th scope=\"row\">", label, "</th>");
    h.L(5, "<td>", value, "</td>");
    h.L(4, "</tr>");
  };
  // Postal code and address are two parts of one value, parted by a line-break tag and not by a
  // real newline, which would push the address off the value line.
  row("住所", b.postal + "<br>" + b.address);
  // The cell is on the same line as its row tag, so this line begins with neither a label nor a
  // value cell and does not disturb the rows around it.
  h.L(4, "<tr class=\"route\"><td colspan=\"2\"><a href=\"/route/?to=", b.path,
      "\">この場所への行き方を見る</a></td></tr>");
  row("よみがな", b.kana);
  row("電話番号", b.phone);
  row("営業時間", "店舗・施設へお問い合わせください");
  row("定休日", "不定休");
  // Written out by hand because row puts its value on one line, and here each station needs its
  // own between the opening and closing cell lines. Without stations the cell is left empty.
  h.L(4, "<tr>");
  h.L(5, "<th scope=\"row\">最寄り駅</th>");
  h.L(5, "<td>");
  // The number in the link is made from the station's name with a fixed seed of 0, not the site's
  // seed, so a station has the same address on every page and with any seed. Below gives 0 to
  // 899999, and adding 100000 makes that 100000 to 999999, always six digits.
  for (const std::string& station : b.stations)
    h.L(6, "<a href=\"/station/", N(long(Hash(0).Add(station).Below(900000) + 100000)), "/\">", station, "</a>");
  h.L(5, "</td>");
  h.L(4, "</tr>");
  row("最寄り駅からの距離", b.distance);
  row("標高", b.elevation);
  row("駐車場", "なし");
  row("マップコード", b.map_code);
  // Follows the last row the extraction reads, so the coordinates here are for show; the map image
  // above is where they are read from.
  row("緯度・経度", b.latitude + ", " + b.longitude);
  h.L(3, "</table>");
  h.L(3, "<p class=\"detail-note\">掲載情報は調査時点のものです。営業時間・定休日は変更になる場合があります。</p>");
}

// area may be negative for an unknown prefecture; the uses below test for that before indexing.
void Pages::PutSpotNeighbours(Html& h, const Business& b, int area) const {
  const City& c = data_.cities[b.city];
  const Kind& k = data_.kinds[b.kind];
  const Genre& g = data_.genres[k.genre];
  const std::string pref = area >= 0 ? data_.areas[area].name : std::string();
  // Neighbours: the other businesses of the same listing around this one.
  h.L(3, "<h3 class=\"block-title\">", c.name, "のほかの", k.name, "</h3>");
  h.L(3, "<ul class=\"near-spots\">");
  const std::vector<int> listing = model_.Listing(b.city, b.kind);
  // Position of this business in its listing, found by number, since numbers need not equal
  // positions. If the number is not in the listing, the position is its size, and the loop below
  // then shows the last five entries.
  const int at = static_cast<int>(std::find(listing.begin(), listing.end(), b.number) - listing.begin());
  // Up to five entries on each side, cut off at the ends of the listing: position 2 of 20 covers 0
  // to 7, which makes seven neighbours without the business itself.
  for (int i = std::max(0, at - 5); i <= std::min(int(listing.size()) - 1, at + 5); ++i) {
    if (i == at) continue;
    const Business other = model_.MakeBusiness(b.city, b.kind, listing[i]);
    h.L(4, "<li class=\"near-item\"><a href=\"/", other.path, "\">", other.name, "</a><span class=\"near-address\">",
        other.address, "</span></li>");
  }
  h.L(3, "</ul>");

  h.L(3, "<h3 class=\"block-title\">", c.name, "のほかの", g.name, "</h3>");
  h.L(3, "<ul class=\"same-genre\">");
  // Other kinds of the same genre in this municipality, provided they have a business there, so
  // none of these links leads to an empty listing.
  for (int other : g.kinds)
    if (int n = model_.Count(b.city, other); n > 0 && other != b.kind)
      h.L(4, "<li class=\"list-2\"><a href=\"/phonebook/", data_.kinds[other].code, "/", c.code, "/1.html\">",
          data_.kinds[other].name, "</a><span class=\"count\">", N(n), "件</span></li>");
  h.L(3, "</ul>");

  if (area >= 0) {
    h.L(3, "<h3 class=\"block-title\">", pref, "のほかの市区町村の", k.name, "</h3>");
    h.L(3, "<ul class=\"other-cities\">");
    // No count is checked here, so a link may lead to a municipality without such a business;
    // ListingPage then writes its page for an empty listing.
    for (int other : data_.areas[area].cities)
      if (other != b.city)
        h.L(4, "<li class=\"list-2\"><a href=\"/phonebook/", k.code, "/", data_.cities[other].code, "/1.html\">",
            data_.cities[other].name, "</a></li>");
    h.L(3, "</ul>");
  }
}

std::string Pages::NotFound() const {
  // Keeps the shared layout, unlike ErrorPage. The title is a paragraph and not a heading, so no
  // line passes for the heading of a real page.
  Html h = Begin("ページが見つかりません", "page-error");
  h.L(2, "<p class=\"error-title\">404 Not Found</p>");
  h.L(2, "<p class=\"error-lead\">お探しのページは見つかりませんでした。移動または削除された可能性があります。</p>");
  h.L(2, "<p><a href=\"/\">トップページへ戻る</a></p>");
  return Finish(h);
}

std::string Pages::ErrorPage(int status) const {
  // Statuses without a text of their own get a plain title: 403 becomes "403 Error". The title is
  // used both in the head and in the body.
  const std::string title = status == 429   ? "429 Too Many Requests"
                            : status == 503 ? "503 Service Unavailable"
                            : status == 500 ? "500 Internal Server Error"
                                            : std::to_string(status) + " Error";
  // Short and without the shared layout, like a front server's own error page.
  Html h;
  h.L(0, "<!DOCTYPE html>");
  h.L(0, "<html lang=\"ja\">");
  h.L(0, "<head><meta charset=\"UTF-8\"><title>", title, "</title></head>");
  h.L(0, "<body>");
  h.L(0, "<p class=\"error-title\">", title, "</p>");
  h.L(0, "<p>ただいまアクセスが集中しているか、一時的に表示できません。しばらくしてから再度お試しください。</p>");
  h.L(0, "</body>");
  h.L(0, "</html>");
  return std::move(h.out);
}

namespace {

// Points to string literals, so copies cost little and nothing has to be freed. WallPage writes
// both lines.
struct WallText {
  const char* title;
  const char* lines[2];
};

WallText TextOf(WallKind kind) {
  switch (kind) {
    case WallKind::Notice:
      return {"メンテナンス中",
              {"ただいまシステムメンテナンスのため、サービスを一時停止しております。",
               "ご不便をおかけしますが、終了までしばらくお待ちください。"}};
    case WallKind::Login:
      return {"ログイン", {"このページをご覧になるにはログインが必要です。", "会員IDとパスワードを入力してください。"}};
    case WallKind::AccessLimit:
      return {"アクセスが制限されています",
              {"短時間に多数のアクセスがあったため、一時的にご利用を制限しています。",
               "時間をおいてから再度アクセスしてください。"}};
  }
  // Reached only with a value outside the enum. Empty texts are returned because L makes a
  // string_view of each pointer, which must not be null.
  return {"", {"", ""}};
}

// The login form: a form line of its own, like the one that ends a listing
// table, but standing outside any table.
template <typename H>
void PutLoginForm(H& h) {
  // The builder's type is deduced, so this free function serves both forms of the wall page
  // without naming the nested class.
  h.L(2, "<form class=\"login-form\" action=\"/login/\" method=\"post\">");
  h.L(3, "<label>会員ID <input type=\"text\" name=\"id\"></label>");
  h.L(3, "<label>パスワード <input type=\"password\" name=\"password\"></label>");
  h.L(3, "<button type=\"submit\">ログイン</button>");
  h.L(2, "</form>");
}

}  // namespace

// Scenery only: a heading, two lines and, for the login page, its form; no
// line any scan acts on.
std::string Pages::WallPage(WallKind kind, bool site_layout) const {
  const WallText text = TextOf(kind);
  // The bare form is a complete document of its own: it uses neither Begin nor Finish, so no
  // header, menu, sidebar or footer hints at the site.
  if (!site_layout) {
    Html h;
    h.L(0, "<!DOCTYPE html>");
    h.L(0, "<html lang=\"ja\">");
    h.L(0, "<head><meta charset=\"UTF-8\"><title>", text.title, "</title></head>");
    h.L(0, "<body>");
    h.L(0, "<h1>", text.title, "</h1>");
    for (const char* line : text.lines) h.L(0, "<p>", line, "</p>");
    if (kind == WallKind::Login) PutLoginForm(h);
    h.L(0, "</body>");
    h.L(0, "</html>");
    return std::move(h.out);
  }
  // With the layout, the page looks like any other of the site from the outside; what tells it
  // apart is the title, the page-wall class and the text in the main column.
  Html h = Begin(text.title, "page-wall");
  h.L(2, "<h1 class=\"page-title\">", text.title, "</h1>");
  for (const char* line : text.lines) h.L(2, "<p class=\"page-lead\">", line, "</p>");
  // The form comes after both lines of text and, like them, inside the main column that Finish
  // closes.
  if (kind == WallKind::Login) PutLoginForm(h);
  return Finish(h);
}

}  // namespace korvel::demo
