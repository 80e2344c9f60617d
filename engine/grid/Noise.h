#pragma once
/// \file
/// Noise: smooth 2-D and 3-D gradient noise and its fractal sums, for a seed.

#include <array>
#include <cstdint>

namespace kx {

/// Gradient noise: a smooth pseudo-random value in [-1, 1] for every point of the plane
/// or of space, 0 at every whole-numbered point, the same for the same seed.
///
/// The fractal sums add `octaves` layers, each at `lacunarity` times the frequency and
/// `gain` times the amplitude of the one before, divided by the sum of the amplitudes so
/// that they stay in [-1, 1].
class Noise {
 public:
  /// The noise of `seed` (its table is shuffled by a `Random` seeded with it).
  explicit Noise(std::uint64_t seed = 0);

  float get(float x, float y) const;
  float get(float x, float y, float z) const;
  float fractal(float x, float y, int octaves, float lacunarity = 2.0f, float gain = 0.5f) const;
  float fractal(float x, float y, float z, int octaves, float lacunarity = 2.0f,
                float gain = 0.5f) const;

 private:
  int hash(int x, int y) const;
  int hash(int x, int y, int z) const;
  std::array<std::uint8_t, 512> permutation;
};

}  // namespace kx
