#pragma once
// The one source of random numbers, so that tests can make ids, passwords and
// addresses repeat.

#include <cstdint>
#include <optional>

namespace tavinor::random {

// A number in [0, bound); 0 when bound <= 0.
int32_t Below(int32_t bound);

// Seeds from the clock and the process (what a program does at start).
void Randomize();

// Fixes the sequence until the guard goes out of scope.
class FixedSeed {
 public:
  explicit FixedSeed(uint64_t seed);
  ~FixedSeed();
  FixedSeed(const FixedSeed&) = delete;
  FixedSeed& operator=(const FixedSeed&) = delete;
};

}  // namespace tavinor::random
