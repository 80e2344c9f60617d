/*
 * Computes gradient noise by hashing the corners of the grid cell around a point. Each get splits
 * the coordinates into cell and fraction, looks up a gradient per corner through hash, and blends
 * the dot products with faded weights; the fractal sums call get once per octave. The constructor
 * fills the permutation table, which nothing here changes afterwards, so results depend on the
 * seed and the arguments alone.
 */
#include "grid/Noise.h"

#include <algorithm>
#include <cmath>

#include "grid/Random.h"

namespace kx {

namespace {

// 6t^5 - 15t^4 + 10t^3 rises from 0 to 1 with first and second derivatives of 0 at both ends, so
// neighbouring cells meet without a crease; fade(0.5) is 0.5.
float fade(float t) {
  return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}
float lerp(float a, float b, float t) {
  return a + t * (b - a);
}

// The 8 directions of the plane, of length 1.
const float GRADIENT_2D[8][2] = {{1, 0},
                                 {-1, 0},
                                 {0, 1},
                                 {0, -1},
                                 {0.7071f, 0.7071f},
                                 {-0.7071f, 0.7071f},
                                 {0.7071f, -0.7071f},
                                 {-0.7071f, -0.7071f}};
// The 12 edge midpoints of a cube.
const float GRADIENT_3D[12][3] = {{1, 1, 0}, {-1, 1, 0}, {1, -1, 0}, {-1, -1, 0},
                                  {1, 0, 1}, {-1, 0, 1}, {1, 0, -1}, {-1, 0, -1},
                                  {0, 1, 1}, {0, -1, 1}, {0, 1, -1}, {0, -1, -1}};

float dot2(int h, float x, float y) {
  return GRADIENT_2D[h & 7][0] * x + GRADIENT_2D[h & 7][1] * y;
}
float dot3(int h, float x, float y, float z) {
  const float *g = GRADIENT_3D[h % 12];
  return g[0] * x + g[1] * y + g[2] * z;
}

// The whole part (as a table index) and the fraction of a coordinate.
void split(float v, int &cell, float &fraction) {
  const float f = std::floor(v);
  // The wrap is done in float, since converting a huge coordinate straight to int would be
  // undefined. For v = -0.25 the floor is -1, which becomes cell 255 with fraction 0.75. The
  // pattern thus repeats every 256 units.
  float wrapped = std::fmod(f, 256.0f);
  if (wrapped < 0) wrapped += 256.0f;
  cell = static_cast<int>(wrapped) & 255;
  fraction = v - f;
}

float clampUnit(float v) {
  return std::max(-1.0f, std::min(1.0f, v));
}

}  // namespace

Noise::Noise(std::uint64_t seed) {
  Random random(seed);
  for (int i = 0; i < 256; i++)
    permutation[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
  for (int i = 255; i > 0; i--) {
    const auto j = static_cast<std::size_t>(random.below(static_cast<std::uint64_t>(i) + 1));
    std::swap(permutation[static_cast<std::size_t>(i)], permutation[j]);
  }
  // The second half repeats the first so that hash can add without wrapping: a table value of at
  // most 255 plus a coordinate of at most 256 (255 and the + 1 of the far corner) gives index 511.
  for (std::size_t i = 0; i < 256; i++) permutation[i + 256] = permutation[i];
}

int Noise::hash(int x, int y) const {
  const int first = permutation[static_cast<std::size_t>(x)] + y;
  return permutation[static_cast<std::size_t>(first)];
}

int Noise::hash(int x, int y, int z) const {
  const int first = hash(x, y) + z;
  return permutation[static_cast<std::size_t>(first)];
}

float Noise::get(float x, float y) const {
  // Infinity and NaN lie in no cell, and the conversion to int in split would be undefined for
  // them.
  if (!std::isfinite(x) || !std::isfinite(y)) return 0.0f;
  int xi = 0, yi = 0;
  float xf = 0, yf = 0;
  split(x, xi, xf);
  split(y, yi, yf);
  const float u = fade(xf), v = fade(yf);
  const float a = lerp(dot2(hash(xi, yi), xf, yf), dot2(hash(xi + 1, yi), xf - 1, yf), u);
  const float b =
      lerp(dot2(hash(xi, yi + 1), xf, yf - 1), dot2(hash(xi + 1, yi + 1), xf - 1, yf - 1), u);
  // The largest value with unit gradients is sqrt(1/2): scale to fill [-1, 1].
  return clampUnit(lerp(a, b, v) * 1.4142f);
}

float Noise::get(float x, float y, float z) const {
  if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return 0.0f;
  int xi = 0, yi = 0, zi = 0;
  float xf = 0, yf = 0, zf = 0;
  split(x, xi, xf);
  split(y, yi, yf);
  split(z, zi, zf);
  const float u = fade(xf), v = fade(yf), w = fade(zf);
  float layer[2];
  for (int k = 0; k < 2; k++) {
    const float zk = zf - static_cast<float>(k);
    const float a = lerp(dot3(hash(xi, yi, zi + k), xf, yf, zk),
                         dot3(hash(xi + 1, yi, zi + k), xf - 1, yf, zk), u);
    const float b = lerp(dot3(hash(xi, yi + 1, zi + k), xf, yf - 1, zk),
                         dot3(hash(xi + 1, yi + 1, zi + k), xf - 1, yf - 1, zk), u);
    layer[k] = lerp(a, b, v);
  }
  return clampUnit(lerp(layer[0], layer[1], w));
}

float Noise::fractal(float x, float y, int octaves, float lacunarity, float gain) const {
  float sum = 0, amplitude = 1, total = 0, frequency = 1;
  for (int i = 0; i < std::min(octaves, 30); i++) {
    sum += amplitude * get(x * frequency, y * frequency);
    // The absolute value keeps the divisor positive for a negative gain. With gain 0.5 three
    // octaves give 1 + 0.5 + 0.25 = 1.75; with no octaves it stays 0 and so does the result.
    total += std::fabs(amplitude);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return total > 0 ? clampUnit(sum / total) : 0.0f;
}

float Noise::fractal(float x, float y, float z, int octaves, float lacunarity, float gain) const {
  float sum = 0, amplitude = 1, total = 0, frequency = 1;
  for (int i = 0; i < std::min(octaves, 30); i++) {
    sum += amplitude * get(x * frequency, y * frequency, z * frequency);
    total += std::fabs(amplitude);
    amplitude *= gain;
    frequency *= lacunarity;
  }
  return total > 0 ? clampUnit(sum / total) : 0.0f;
}

}  // namespace kx
