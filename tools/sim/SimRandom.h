#pragma once
// Deterministic randomness for the simulator. One 64-bit word of state, so a
// vehicle's generator can be saved between runs and resumed exactly.
#include <cstdint>

namespace vantrel::sim {

// Mixes a 64-bit value (the SplitMix64 finaliser).
inline uint64_t Mix64(uint64_t z) {
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// A stable hash of a few numbers: the same inputs give the same value on every run.
inline uint64_t Hash(uint64_t a, uint64_t b = 0, uint64_t c = 0) {
  return Mix64(Mix64(Mix64(a + 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull)) ^ (c + 0x85157AF5ull));
}

class TRng {
 public:
  explicit TRng(uint64_t state = 0) : FState(state) {}
  uint64_t State() const { return FState; }
  uint64_t Next() {
    FState += 0x9E3779B97F4A7C15ull;
    return Mix64(FState);
  }
  // Uniform in [0, 1).
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  // Uniform integer in [lo, hi].
  int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo + 1)); }
  bool Chance(double p) { return Uniform() < p; }

 private:
  uint64_t FState;
};

}  // namespace vantrel::sim
