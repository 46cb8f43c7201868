/*
 * Rewrites finished HTML pages by splitting them into lines, editing those lines and joining them
 * again. Drifted and Respelled are the entry points; both tell the page's kind by its body tag and
 * hand back other kinds untouched. Edits find their place by fixed pieces of markup, and one whose
 * markup is missing leaves the lines alone. The drifts come from an ordered set, so they run in
 * the order of the enum, each on the lines the previous one left.
 */
#include "demo/drift.h"

#include <string_view>
#include <vector>

namespace korvel::demo {

namespace {

constexpr std::string_view kClosing = "</body>\n</html>\n";

// A final line feed yields no empty last line, and a last line without one is still kept. Joined
// ends each line with a line feed, so such a page comes back one byte longer.
std::vector<std::string> Lines(const std::string& page) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t nl; (nl = page.find('\n', at)) != std::string::npos; at = nl + 1) lines.push_back(page.substr(at, nl - at));
  if (at < page.size()) lines.push_back(page.substr(at));
  return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string page;
  for (const std::string& line : lines) page += line + "\n";
  return page;
}

bool Has(const std::string& line, std::string_view text) { return line.find(text) != std::string::npos; }

void ReplaceIn(std::string& line, std::string_view from, std::string_view to) {
  if (const size_t at = line.find(from); at != std::string::npos) line.replace(at, from.size(), to);
}

// The index of the first line holding text at or after from; lines.size() when none.
size_t Find(const std::vector<std::string>& lines, std::string_view text, size_t from = 0) {
  while (from < lines.size() && !Has(lines[from], text)) ++from;
  return from;
}

// The page up to (not including) line `end`, closed as a whole document is.
std::vector<std::string> CutAt(std::vector<std::string> lines, size_t end) {
  if (end < lines.size()) lines.resize(end);
  // The closing tags go in as one element holding two lines, without their final line feed,
  // because Joined adds it.
  lines.push_back(std::string(kClosing.substr(0, kClosing.size() - 1)));
  return lines;
}

void DriftDetail(std::vector<std::string>& lines, Drift drift) {
  switch (drift) {
    case Drift::LabelRenamed:
      for (std::string& line : lines) ReplaceIn(line, "<th scope=\"row\">電話番号</th>", "<th scope=\"row\">電話</th>");
      return;
    case Drift::LineUnderHeading:
      if (const size_t h1 = Find(lines, "<h1 "); h1 < lines.size())
        lines.insert(lines.begin() + static_cast<long>(h1) + 1, "        <p class=\"spot-badge\">おすすめ</p>");
      return;
    case Drift::ValueOnLabelLine:
      // The value line loses its indentation and joins the label after one space, so "</th>" and "
      // <td>5</td>" become "</th> <td>5</td>". The size is read again on each pass because the
      // erase shortens the page.
      for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (Has(lines[i], "<th scope=\"row\">") && Has(lines[i + 1], "<td>")) {
          lines[i] += " " + lines[i + 1].substr(lines[i + 1].find('<'));
          lines.erase(lines.begin() + static_cast<long>(i) + 1);
        }
      return;
    case Drift::MapCodeFirst: {
      const size_t label = Find(lines, "<th scope=\"row\">マップコード</th>");
      const size_t table = Find(lines, "<table class=\"spot-detail-table\">");
      if (label == lines.size() || table == lines.size() || label < 1 || label + 2 >= lines.size()) return;
      const std::vector<std::string> row(lines.begin() + static_cast<long>(label) - 1,
                                         lines.begin() + static_cast<long>(label) + 3);
      lines.erase(lines.begin() + static_cast<long>(label) - 1, lines.begin() + static_cast<long>(label) + 3);
      lines.insert(lines.begin() + static_cast<long>(table) + 1, row.begin(), row.end());
      return;
    }
    case Drift::DetailCut: {
      const size_t phone = Find(lines, "<th scope=\"row\">電話番号</th>");
      if (phone + 3 < lines.size()) lines = CutAt(lines, phone + 3);
      return;
    }
    default: return;
  }
}

void DriftCategory(std::vector<std::string>& lines, Drift drift) {
  switch (drift) {
    case Drift::ListClassRenamed:
      for (std::string& line : lines)
        if (Has(line, "<li class=\"list-3\"><a href=\"/phonebook/")) ReplaceIn(line, "list-3", "city-item");
      return;
    case Drift::CountBrackets:
      for (std::string& line : lines)
        if (Has(line, "<li class=\"list-3\"")) {
          ReplaceIn(line, "（", "(");
          ReplaceIn(line, "）", ")");
        }
      return;
    case Drift::CountOwnLine:
      for (size_t i = 0; i < lines.size(); ++i)
        if (Has(lines[i], "<li class=\"list-3\"") && Has(lines[i], "（")) {
          // A line ending "</a>（12）</li>" is cut before the bracket, and "（12）" moves to the next
          // line in a span that also takes over the "</li>". The loop visits that new line next
          // but passes it by, as it has no list-3 class.
          const size_t at = lines[i].find("（");
          const std::string count = "            <span class=\"count\">" + lines[i].substr(at, lines[i].rfind("</li>") - at) + "</span></li>";
          lines[i] = lines[i].substr(0, at);
          lines.insert(lines.begin() + static_cast<long>(i) + 1, count);
        }
      return;
    case Drift::RankingFirst: {
      const size_t list = Find(lines, "<h2 class=\"section-title\">");
      const size_t ranking = Find(lines, "人気スポット</h2>");
      const size_t end = Find(lines, "</table>", ranking);
      if (list >= ranking || end == lines.size()) return;
      const std::vector<std::string> section(lines.begin() + static_cast<long>(ranking),
                                             lines.begin() + static_cast<long>(end) + 1);
      lines.erase(lines.begin() + static_cast<long>(ranking), lines.begin() + static_cast<long>(end) + 1);
      lines.insert(lines.begin() + static_cast<long>(list), section.begin(), section.end());
      return;
    }
    case Drift::CategoryCut: {
      const size_t first = Find(lines, "<li class=\"list-3\"");
      if (first < lines.size()) lines = CutAt(lines, first + 1);
      return;
    }
    default: return;
  }
}

}  // namespace

std::string Respelled(std::string page, const LinkSpelling& spelling, const std::string& host) {
  // The redirect fields do not count here, so a spelling with only those set returns the page
  // without splitting it.
  if (!spelling.absolute && !spelling.host_relative && !spelling.query) return page;
  if (page.find("<body class=\"page-listing\">") == std::string::npos) return page;
  std::vector<std::string> lines = Lines(page);
  constexpr std::string_view kEntry = "<a href=\"/spot/";
  for (std::string& line : lines) {
    const size_t at = line.find(kEntry);
    if (at == std::string::npos) continue;
    const size_t from = at + kEntry.size() - 6;  // the link's "/spot/"
    if (spelling.query) line.insert(line.find('"', from), "?from=list");
    if (spelling.absolute) line.insert(from, "http://" + host);
    else if (spelling.host_relative) line.insert(from, "//" + host);
  }
  return Joined(lines);
}

std::string Drifted(std::string page, const std::set<Drift>& drifts) {
  if (drifts.empty()) return page;
  const bool detail = page.find("<body class=\"page-spot\">") != std::string::npos;
  const bool category = page.find("<body class=\"page-category\">") != std::string::npos;
  if (!detail && !category) return page;
  std::vector<std::string> lines = Lines(page);
  for (const Drift drift : drifts) {
    // Each drift is offered whatever kind of page it is meant for; the default cases ignore those
    // of the other kind.
    if (detail) DriftDetail(lines, drift);
    if (category) DriftCategory(lines, drift);
  }
  return Joined(lines);
}

}  // namespace korvel::demo
