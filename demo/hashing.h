// Deterministic hashing: every value the demo site makes up comes from the seed
// and the names involved, so the same request always gives the same bytes.
#pragma once

#include <cstdint>
#include <string_view>

namespace korvel::demo {

inline uint64_t Mix64(uint64_t x) {  // splitmix64 finaliser
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  x ^= x >> 31;
  return x;
}

class Hash {
 public:
  explicit Hash(uint64_t seed) : h_(Mix64(seed ^ 0x9e3779b97f4a7c15ULL)) {}
  Hash& Add(std::string_view s) {
    for (unsigned char c : s) h_ = (h_ ^ c) * 0x100000001b3ULL;  // FNV-1a
    h_ = (h_ ^ 0xff) * 0x100000001b3ULL;                         // end of piece
    return *this;
  }
  Hash& Add(uint64_t n) {
    h_ = Mix64(h_ ^ Mix64(n + 0x632be59bd9b4e019ULL));
    return *this;
  }
  uint64_t Value() const { return Mix64(h_); }
  double Unit() const { return static_cast<double>(Value() >> 11) * 0x1.0p-53; }  // [0, 1)
  // A number in [0, n).
  uint64_t Below(uint64_t n) const { return n == 0 ? 0 : Value() % n; }

 private:
  uint64_t h_;
};

}  // namespace korvel::demo
