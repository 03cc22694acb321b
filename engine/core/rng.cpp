/*
 * Produces random numbers from a 64-bit state that randu32 advances; the other draws are built on
 * it. Seeding goes through seed_with, fed by the clock or by the fixed seed and a shared creation
 * counter.
 */
#include "engine/core/rng.h"

#include <chrono>
#include <cmath>

namespace eng {
namespace {
std::optional<uint64_t> g_fixed_seed;
uint64_t g_created = 0;

uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
}  // namespace

Rng::Rng() {
  randomize();
}

void Rng::fix_seeds(std::optional<uint64_t> seed) {
  g_fixed_seed = seed;
  g_created = 0;
}

void Rng::randomize() {
  if (g_fixed_seed) {
    // Reseeding takes a stream number too, so an extra randomize() shifts the streams of later
    // generators.
    seed_with(*g_fixed_seed, g_created++);
    return;
  }
  uint64_t t = uint64_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
  uint64_t mix = t ^ (uint64_t(reinterpret_cast<uintptr_t>(this)) << 16) ^ (g_created++ << 48);
  seed_with(splitmix(mix), splitmix(mix));
}

void Rng::seed_with(uint64_t seed, uint64_t stream) {
  state_ = 0;
  // The increment must be odd for the full period: stream 3 gives 7.
  inc_ = (stream << 1u) | 1u;
  randu32();
  state_ += seed;
  randu32();
}

uint32_t Rng::randu32() {
  uint64_t old = state_;
  state_ = old * 6364136223846793005ull + inc_;
  uint32_t xorshifted = uint32_t(((old >> 18u) ^ old) >> 27u);
  uint32_t rot = uint32_t(old >> 59u);
  // The mask keeps the left shift at 0 instead of 32 when rot is 0.
  return (xorshifted >> rot) | (xorshifted << ((32 - rot) & 31));
}

double Rng::randf() {
  // 53 random bits from two draws.
  uint64_t hi = randu32() >> 5, lo = randu32() >> 6;
  // 27 high and 26 low bits make a whole number below 2^53, so the result stays under 1.
  return double(hi * 67108864ull + lo) / 9007199254740992.0;
}

double Rng::randf_range(double a, double b) {
  return a + (b - a) * randf();
}

int64_t Rng::randi_range(int64_t a, int64_t b) {
  if (a > b) std::swap(a, b);
  uint64_t span = uint64_t(b - a) + 1;
  if (span == 0) return a + int64_t((uint64_t(randu32()) << 32) | randu32());
  // Rejection sampling keeps the result unbiased.
  uint64_t limit = UINT64_MAX - UINT64_MAX % span;
  uint64_t v;
  do {
    v = (uint64_t(randu32()) << 32) | randu32();
  } while (v >= limit);
  return a + int64_t(v % span);
}

double Rng::randfn(double mean, double deviation) {
  double u1 = randf(), u2 = randf();
  // randf can return 0, whose logarithm is infinite.
  if (u1 < 1e-300) u1 = 1e-300;
  return mean + deviation * std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

}  // namespace eng
