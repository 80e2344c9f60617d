// Map generators: every floor cell reachable from every other, walls all around, the same
// map for the same seed, for a range of seeds and sizes; noise and random streams:
// determinism, range, independence, state saved and restored.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "grid/MapGenerator.h"
#include "grid/Noise.h"
#include "grid/Random.h"

namespace {

using Generator = std::function<kx::GridMap(int, int, kx::Random &)>;

// The shared signature lets one loop run every generator. The lambdas below also fill in default
// options, which a plain function pointer could not do.
struct NamedGenerator {
  const char *name;
  Generator make;
};

const NamedGenerator kGenerators[] = {
    {"rooms", [](int w, int h, kx::Random &r) { return kx::generateRooms(w, h, r); }},
    {"caves", [](int w, int h, kx::Random &r) { return kx::generateCaves(w, h, r); }},
    {"caves joined",
     [](int w, int h, kx::Random &r) {
       // Both settings of the cave options are held to the same rule: one region on any map of 5x5
       // or more.
       kx::CaveOptions o;
       o.connect = true;
       return kx::generateCaves(w, h, r, o);
     }},
    {"drunkard", [](int w, int h, kx::Random &r) { return kx::generateDrunkard(w, h, r); }},
};

struct Size {
  int width, height;
};
// 5x5 is the smallest size that must contain floor. 3x3 has a single inner cell, 2x7 is nothing
// but border, and 0x0 has no cells, so the loops over it never run.
const Size kSizes[] = {{80, 24}, {40, 40}, {120, 30}, {17, 9}, {5, 5}, {3, 3}, {2, 7}, {0, 0}};

TEST(Generators, ConnectedWalledInAndRepeatable) {
  for (const NamedGenerator &g : kGenerators)
    for (const Size &size : kSizes)
      for (std::uint64_t seed : {1u, 2u, 3u, 42u, 1000u}) {
        SCOPED_TRACE(testing::Message()
                     << g.name << " " << size.width << "x" << size.height << " seed " << seed);
        kx::Random random(seed);
        const kx::GridMap map = g.make(size.width, size.height, random);
        ASSERT_EQ(map.getWidth(), size.width);
        ASSERT_EQ(map.getHeight(), size.height);
        std::vector<int> labels;
        // Only the returned count is used here; the labels are filled in but not looked at.
        const int regions = kx::labelRegions(map, labels);
        int floors = 0;
        for (int y = 0; y < size.height; y++)
          for (int x = 0; x < size.width; x++) {
            // On a map two cells wide, x is either 0 or width - 1, so this holds for each cell and
            // the whole map has to be wall.
            const bool border = x == 0 || y == 0 || x == size.width - 1 || y == size.height - 1;
            if (border) {
              ASSERT_FALSE(map.isWalkable(x, y)) << x << "," << y;
            }
            // Floor is floor: both flags, cost 1; walls are neither.
            ASSERT_EQ(map.isWalkable(x, y), map.isTransparent(x, y));
            floors += map.isWalkable(x, y) ? 1 : 0;
          }
        // Below 5x5 a generator may leave no floor at all, so zero regions is accepted there, but
        // two separate ones still are not.
        if (size.width >= 5 && size.height >= 5) {
          ASSERT_EQ(regions, 1) << map.toText();
          EXPECT_GE(floors, 1);
        } else {
          EXPECT_LE(regions, 1);
        }
        // A fresh stream is needed because making the first map has already advanced `random`.
        kx::Random again(seed);
        EXPECT_EQ(g.make(size.width, size.height, again).toText(), map.toText());
        EXPECT_EQ(again, random);  // the same numbers were drawn
      }
}

TEST(Generators, SeedsGiveDifferentMapsWithRoomToPlay) {
  for (const NamedGenerator &g : kGenerators) {
    SCOPED_TRACE(g.name);
    std::set<std::string> maps;
    for (std::uint64_t seed = 0; seed < 8; seed++) {
      kx::Random random(seed);
      const kx::GridMap map = g.make(80, 40, random);
      // Equal maps collapse into one entry of the set, so a final size of 8 means that no two
      // seeds gave the same map.
      maps.insert(map.toText());
      int floors = 0;
      for (int y = 0; y < 40; y++)
        for (int x = 0; x < 80; x++) floors += map.isWalkable(x, y) ? 1 : 0;
      // More than a tenth of the 3200 cells must be floor, that is at least 321.
      EXPECT_GT(floors, 80 * 40 / 10);
    }
    EXPECT_EQ(maps.size(), 8u);
  }
}

TEST(Generators, KeepLargestRegionWallsTheRest) {
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromText("#######\n#..#..#\n#..#.##\n#######\n",
                                  kx::GridLegend::standard(), &map),
            0);
  // The left region has 4 cells (columns 1 and 2 of two rows), the right one 3. The result is the
  // size of the region kept, and the right one turns to wall.
  EXPECT_EQ(kx::keepLargestRegion(map), 4);
  EXPECT_EQ(map.toText(), "#######\n#..####\n#..####\n#######\n");
}

TEST(RandomStreams, SameSeedSameNumbersOtherSeedOthers) {
  kx::Random a(7), b(7), c(8);
  std::vector<std::uint64_t> first;
  for (int i = 0; i < 100; i++) first.push_back(a.next());
  bool differs = false;
  for (int i = 0; i < 100; i++) {
    ASSERT_EQ(b.next(), first[static_cast<std::size_t>(i)]);
    differs = differs || c.next() != first[static_cast<std::size_t>(i)];
  }
  EXPECT_TRUE(differs);
  // Seed 0: the state is splitmix64's first four outputs from 0, then the first number.
  // Changing the generator would change every saved stream: these stay.
  kx::Random zero(0);
  // The state has to be read before the first draw, since drawing advances it.
  EXPECT_EQ(zero.getState(),
            "xoshiro256ss e220a8397b1dcdaf 6e789e6aa1b965f4 06c45d188009454f f88bb8a8724c81ec");
  EXPECT_EQ(zero.next(), 0x99ec5f36cb75f2b4ULL);
}

// Streams do not disturb each other, nor does the C library's rand.
TEST(RandomStreams, StreamsAreIndependent) {
  // `alone` gives the expected sequence. `mixed` has the same seed but is drawn between calls on
  // `other` and rand, so any state shared between streams would shift its numbers.
  kx::Random alone(5), mixed(5), other(6);
  std::srand(3);
  for (int i = 0; i < 200; i++) {
    const std::uint64_t expected = alone.next();
    other.next();
    (void)std::rand();
    other.range(1, 6);
    ASSERT_EQ(mixed.next(), expected);
  }
}

struct RangeCase {
  int low, high;
};

TEST(RandomStreams, RangesAndDiceStayInBoundsAndReachThem) {
  // The cases include a single value, bounds given in reverse order, and the full int range, whose
  // 2^32 values do not fit an int count. The lowest int is written as a subtraction because
  // 2147483648 is not an int literal.
  const RangeCase cases[] = {{1, 6}, {-3, 3}, {5, 5}, {10, 1}, {-2147483647 - 1, 2147483647}};
  kx::Random random(11);
  for (const RangeCase &c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
    const int lo = std::min(c.low, c.high), hi = std::max(c.low, c.high);
    bool saw_low = false, saw_high = false;
    for (int i = 0; i < 2000; i++) {
      const int v = random.range(c.low, c.high);
      ASSERT_GE(v, lo);
      ASSERT_LE(v, hi);
      saw_low = saw_low || v == lo;
      saw_high = saw_high || v == hi;
    }
    // The difference is taken in long long because hi - lo overflows int for the full range. Both
    // ends are demanded only of narrow ranges: 2000 draws from at most 10 values reach them, but
    // could not be expected to hit the ends of the full range.
    if (static_cast<long long>(hi) - lo < 100) {
      EXPECT_TRUE(saw_low && saw_high);
    }
  }
  long long total = 0;
  for (int i = 0; i < 10000; i++) {
    const int r = random.roll(3, 6);
    ASSERT_GE(r, 3);
    ASSERT_LE(r, 18);
    total += r;
  }
  // Three six-sided dice average 3 * 3.5 = 10.5. The mean of 10000 rolls has a standard deviation
  // of about 0.03, so the tolerance is roughly five of those.
  EXPECT_NEAR(static_cast<double>(total) / 10000.0, 10.5, 0.15);
  // No dice, no sides or an empty range give 0 rather than a division by zero or an endless loop.
  EXPECT_EQ(random.roll(0, 6), 0);
  EXPECT_EQ(random.roll(2, 0), 0);
  EXPECT_EQ(random.below(0), 0u);
  for (int i = 0; i < 1000; i++) {
    const double r = random.real();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
  EXPECT_FALSE(random.chance(0.0));
  EXPECT_TRUE(random.chance(1.0));
}

// Dice of every size: a roll is the sum of its dice drawn one by one with range(1, sides),
// within count .. count * sides, and a sum past the largest int stops there (no overflow,
// which the sanitizer build would catch), drawing no more dice once it is reached.
TEST(RandomStreams, DiceOfExtremeSizesStayInTheirRange) {
  const long long kMax = 2147483647;
  struct Dice {
    int count, sides;
    long long low, high;  // the range of the result
    bool capped;          // every roll reaches the largest int
  };
  const Dice cases[] = {
      {3, 6, 3, 18, false},
      {1, 1, 1, 1, false},
      {1000, 1, 1000, 1000, false},
      {2, 2147483647, 2, kMax, false},  // reaches the cap only when the first die is the top
      {1, 2147483647, 1, kMax, false},
      {2147483647, 2147483647, kMax, kMax, true},
      {100, 2147483647, kMax, kMax, true},
      {3, 1073741824, 3, kMax, false},  // 3 * 2^30 passes the cap
      {1000, 1000000, 1000, kMax, false},
      {5000, 1000000, kMax, kMax, true},  // about 2.5e9 on average: always past the cap
      {0, 6, 0, 0, false},
      {6, 0, 0, 0, false},
      {-2147483647 - 1, 6, 0, 0, false},
      {6, -2147483647 - 1, 0, 0, false},
      {-1, -1, 0, 0, false},
  };
  for (const Dice &d : cases) {
    SCOPED_TRACE(testing::Message() << "roll(" << d.count << ", " << d.sides << ")");
    const auto seed = static_cast<std::uint64_t>(static_cast<unsigned>(d.count ^ d.sides));
    kx::Random random(seed), dice(seed);
    for (int i = 0; i < 20; i++) {
      const int r = random.roll(d.count, d.sides);
      ASSERT_GE(r, d.low);
      ASSERT_LE(r, d.high);
      if (d.capped) {
        ASSERT_EQ(r, kMax);
      }
      // The same dice one by one: the sum, and the same numbers drawn.
      long long sum = 0;
      if (d.count >= 1 && d.sides >= 1)
        for (int k = 0; k < d.count && sum < kMax; k++) sum += dice.range(1, d.sides);
      ASSERT_EQ(r, std::min(sum, kMax));
      ASSERT_EQ(random, dice);
    }
  }
  // The case the sanitizer build caught: two dice of the largest size.
  kx::Random random(2);
  bool below_cap = false;
  for (int i = 0; i < 50; i++) {
    const int r = random.roll(2, 2147483647);
    ASSERT_GE(r, 2);
    below_cap = below_cap || r < kMax;
  }
  EXPECT_TRUE(below_cap);
  // Ordinary dice draw what they always drew: kept replays depend on it.
  kx::Random fixed(12345);
  std::vector<int> rolls;
  for (int i = 0; i < 8; i++) rolls.push_back(fixed.roll(3, 6));
  EXPECT_EQ(rolls, (std::vector<int>{14, 16, 12, 8, 10, 10, 9, 15}));
}

TEST(RandomStreams, StateSavedAndRestored) {
  kx::Random random(123);
  // Drawing first puts the stream somewhere past its seed, so the saved text has to carry the
  // position and not just the seed.
  for (int i = 0; i < 17; i++) random.next();
  const std::string saved = random.getState();
  std::vector<int> rolls;
  for (int i = 0; i < 50; i++) rolls.push_back(random.roll(2, 8));
  // The different seed shows that the matching rolls come from setState alone.
  kx::Random restored(999);
  ASSERT_EQ(restored.setState(saved), 0);
  for (int i = 0; i < 50; i++) ASSERT_EQ(restored.roll(2, 8), rolls[static_cast<std::size_t>(i)]);
  // After the same 50 rolls both streams must also stand at the same state.
  EXPECT_EQ(restored, random);
  std::uint64_t words[4];
  random.getWords(words);
  kx::Random copy(1);
  ASSERT_EQ(copy.setWords(words), 0);
  EXPECT_EQ(copy.getState(), random.getState());
}

TEST(RandomStreams, BadStatesAreRefusedAndChangeNothing) {
  kx::Random random(4);
  const std::string good = random.getState();
  std::string upper = good;
  // The generator's name and a space take 13 characters, so index 13 is the first hex digit.
  // Capital digits are refused.
  upper[13] = 'A';
  const std::string bad[] = {"",
                             "xoshiro256ss",
                             good + " ",
                             good.substr(0, good.size() - 1),
                             "pcg32 " + good.substr(13),
                             upper,
                             "xoshiro256ss 0000000000000000 0000000000000000 0000000000000000 "
                             "0000000000000000",
                             std::string("xoshiro256ss 00000000000000\0000 0000000000000000 "
                                         "0000000000000000 0000000000000001",
                                         81)};
  for (const std::string &text : bad) {
    SCOPED_TRACE(text);
    EXPECT_EQ(random.setState(text), -1);
    // Checked after each refusal, so a text that fails partway through must not leave some of its
    // words behind.
    EXPECT_EQ(random.getState(), good);
  }
  // All zeros is the one state this generator can never leave: it would return zero forever.
  const std::uint64_t zero[4] = {0, 0, 0, 0};
  EXPECT_EQ(random.setWords(zero), -1);
  EXPECT_EQ(random.getState(), good);
}

TEST(GradientNoise, RepeatableBoundedSmoothAndSeeded) {
  const kx::Noise noise(77), same(77), other(78);
  kx::Random random(1);
  bool differs = false;
  float low = 0, high = 0;
  // The lowest and highest values are gathered over all four kinds of call, while the bounds are
  // checked on each value.
  for (int i = 0; i < 20000; i++) {
    const float x = static_cast<float>(random.real(-300, 300));
    const float y = static_cast<float>(random.real(-300, 300));
    const float z = static_cast<float>(random.real(-300, 300));
    for (float v : {noise.get(x, y), noise.get(x, y, z), noise.fractal(x, y, 5),
                    noise.fractal(x, y, z, 4, 2.0f, 0.6f)}) {
      ASSERT_GE(v, -1.0f);
      ASSERT_LE(v, 1.0f);
      low = std::min(low, v);
      high = std::max(high, v);
    }
    ASSERT_EQ(noise.get(x, y), same.get(x, y));
    ASSERT_EQ(noise.fractal(x, y, z, 3), same.fractal(x, y, z, 3));
    differs = differs || noise.get(x, y) != other.get(x, y);
    // Smooth: a small move changes the value a little.
    ASSERT_NEAR(noise.get(x, y), noise.get(x + 0.001f, y), 0.02f);
    // Near 300 neighbouring floats are about 0.00003 apart, so a step of 0.001 is not lost to
    // rounding.
    ASSERT_NEAR(noise.get(x, y, z), noise.get(x, y, z + 0.001f), 0.02f);
  }
  EXPECT_TRUE(differs);
  EXPECT_LT(low, -0.5f);  // the range is used, not a sliver of it
  EXPECT_GT(high, 0.5f);
  EXPECT_EQ(noise.get(3.0f, -4.0f), 0.0f);  // zero on whole-numbered points
  EXPECT_EQ(noise.get(3.0f, -4.0f, 9.0f), 0.0f);
  EXPECT_EQ(noise.get(NAN, 1.0f), 0.0f);
  // The point is not whole-numbered, so the zero comes from the count of 0 and not from the grid.
  EXPECT_EQ(noise.fractal(1.5f, 2.5f, 0), 0.0f);
  // These coordinates are far beyond any integer type. The value itself is left open, but it must
  // be in range, and a NaN would fail both comparisons.
  const float huge = noise.get(1e30f, -1e30f, 3.5f);
  EXPECT_TRUE(huge >= -1.0f && huge <= 1.0f);
}

}  // namespace
