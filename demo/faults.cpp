#include "demo/faults.h"

#include "demo/hashing.h"

namespace korvel::demo {

std::optional<FailKind> ParseFailKind(std::string_view text) {
  if (text == "500") return FailKind::Status500;
  if (text == "503") return FailKind::Status503;
  if (text == "429") return FailKind::Status429;
  if (text == "reset") return FailKind::Reset;
  if (text == "stall") return FailKind::Stall;
  if (text == "truncate") return FailKind::Truncate;
  return std::nullopt;
}

const char* FailKindName(FailKind kind) {
  switch (kind) {
    case FailKind::Status500: return "500";
    case FailKind::Status503: return "503";
    case FailKind::Status429: return "429";
    case FailKind::Reset: return "reset";
    case FailKind::Stall: return "stall";
    case FailKind::Truncate: return "truncate";
  }
  return "?";
}

bool FaultPlan::Fails(uint64_t seed, double rate, std::string_view path, uint64_t attempt) {
  return rate > 0 && Hash(seed).Add("fault").Add(path).Add(attempt).Unit() < rate;
}

std::optional<FailKind> FaultPlan::Next(const std::string& path) {
  if (rate_ <= 0) return std::nullopt;
  uint64_t attempt;
  {
    std::lock_guard lock(mutex_);
    attempt = ++attempts_[path];
  }
  if (Fails(seed_, rate_, path, attempt)) return kind_;
  return std::nullopt;
}

std::optional<WallKind> ParseWallKind(std::string_view text) {
  if (text == "notice") return WallKind::Notice;
  if (text == "login") return WallKind::Login;
  if (text == "limit") return WallKind::AccessLimit;
  return std::nullopt;
}

const char* WallKindName(WallKind kind) {
  switch (kind) {
    case WallKind::Notice: return "notice";
    case WallKind::Login: return "login";
    case WallKind::AccessLimit: return "limit";
  }
  return "?";
}

std::optional<WallRule> ParseWallRule(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<WallKind> kind = ParseWallKind(text.substr(0, colon));
  const std::string_view prefix = text.substr(colon + 1);
  if (!kind || prefix.empty() || prefix[0] != '/') return std::nullopt;
  return WallRule{*kind, std::string(prefix)};
}

std::optional<WallKind> WallFor(const std::vector<WallRule>& rules, std::string_view path) {
  for (const WallRule& rule : rules)
    if (path.substr(0, rule.path_prefix.size()) == rule.path_prefix) return rule.kind;
  return std::nullopt;
}

}  // namespace korvel::demo
