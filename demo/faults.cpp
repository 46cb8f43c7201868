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

}  // namespace korvel::demo
