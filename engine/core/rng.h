#pragma once
// A small, fast random generator (PCG32). Each object owns one. By default it is seeded from
// the clock; tests call Rng::fix_seeds so that every generator created afterwards is
// reproducible (each draws from its own stream of the fixed seed, in creation order).
#include <cstdint>
#include <optional>

namespace eng {

class Rng {
 public:
  Rng();  // seeded from the clock (or the fixed test seed)
  explicit Rng(uint64_t seed) { seed_with(seed); }

  void seed_with(uint64_t seed, uint64_t stream = 0);
  void randomize();  // reseed from the clock (or the fixed test seed)

  uint32_t randu32();                         // uniform over all 32-bit values
  double randf();                             // uniform in [0, 1)
  double randf_range(double a, double b);     // uniform in [a, b]
  int64_t randi_range(int64_t a, int64_t b);  // uniform whole number in [a, b], either order
  // Normal distribution (Box-Muller), for jitter that clusters.
  double randfn(double mean, double deviation);

  // nullopt goes back to clock seeding.
  static void fix_seeds(std::optional<uint64_t> seed);

 private:
  uint64_t state_ = 0, inc_ = 1;
};

}  // namespace eng
