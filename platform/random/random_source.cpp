/*
 * Keeps one process-wide 64-bit Mersenne Twister, first seeded from std::random_device. Below
 * draws from it; FixedSeed reseeds it with a given seed and, when destroyed, reseeds it with
 * Randomize from the clock, the process id and random_device.
 */
#include "platform/random/random_source.h"

#include <unistd.h>

#include <chrono>
#include <random>

namespace tavinor::random {
namespace {

std::mt19937_64& Engine() {
  static std::mt19937_64 engine{std::random_device{}()};
  return engine;
}

}  // namespace

int32_t Below(int32_t bound) {
  // Returns without drawing, so the sequence does not advance.
  if (bound <= 0) return 0;
  std::uniform_int_distribution<int32_t> pick(0, bound - 1);
  return pick(Engine());
}

void Randomize() {
  const auto ticks = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  Engine().seed(ticks ^ (static_cast<uint64_t>(getpid()) << 32) ^ std::random_device{}());
}

FixedSeed::FixedSeed(uint64_t seed) { Engine().seed(seed); }
FixedSeed::~FixedSeed() { Randomize(); }

}  // namespace tavinor::random
