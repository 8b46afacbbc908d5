#include "Runtime/SysRandom.h"

#include <chrono>
#include <random>

uint32_t RandSeed = 0;

namespace {

// Steps the state and returns 32 well-mixed bits of it (the low bits of a power-of-two
// congruence alone repeat with short periods).
uint32_t NextBits() {
  RandSeed = RandSeed * 134775813u + 1u;
  uint32_t x = RandSeed;
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

}  // namespace

int32_t Random(int32_t Range) {
  if (Range <= 0) return 0;
  return int32_t((uint64_t(NextBits()) * uint32_t(Range)) >> 32);
}

double Random() { return NextBits() * (1.0 / 4294967296.0); }

void Randomize() {
  const auto Ticks = uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
  std::random_device Device;
  RandSeed = uint32_t(Ticks ^ (Ticks >> 32)) ^ Device();
}
