/*
 * Folds both sides one byte at a time; replacing relies on the search, which tries the comparison
 * at each position in turn.
 */
#include "site/ascii_case.h"

namespace korvel {

bool SameIgnoringCase(std::string_view text, size_t at, std::string_view word) {
  for (size_t k = 0; k < word.size(); ++k)
    if (FoldAscii(text[at + k]) != FoldAscii(word[k])) return false;
  return true;
}

size_t FindIgnoringCase(std::string_view text, std::string_view word, size_t from) {
  if (word.empty() || word.size() > text.size()) return std::string_view::npos;
  // This bound keeps SameIgnoringCase, which checks no length itself, inside text.
  for (size_t at = from; at + word.size() <= text.size(); ++at)
    if (SameIgnoringCase(text, at, word)) return at;
  return std::string_view::npos;
}

std::string ReplaceAllIgnoringCase(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  size_t at = 0;
  // Each search resumes after the whole match, so replacing "aa" in "aaa" happens once and leaves
  // the last "a".
  for (size_t p; (p = FindIgnoringCase(s, from, at)) != std::string_view::npos; at = p + from.size()) {
    out.append(s.substr(at, p - at));
    out.append(to);
  }
  out.append(s.substr(at));
  return out;
}

}  // namespace korvel
