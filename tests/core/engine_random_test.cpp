// The engine's generator: for every seed the C library's sequence, but a state of its
// own that other callers of rand() cannot move; the game manager seeds it at start-up.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/EngineRandom.h"
#include "support/engine_fixture.h"

namespace {

// Nothing else in this process calls rand(), so std::rand gives the C library's own
// sequence for each seed.
TEST(EngineRandom, GivesTheCLibrarySequenceForEachSeed) {
  const unsigned int seeds[] = {0u,          1u,          2u,          7u,         1234u,
                                1734262000u, 2147483647u, 2147483648u, 4294967295u};
  for (unsigned int seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::srand(seed);
    kx::EngineRandom own(seed);
    kx::engineSeed(seed);
    for (int i = 0; i < 5000; i++) {
      const int expected = std::rand();
      ASSERT_EQ(own.next(), expected) << "draw " << i;
      ASSERT_EQ(kx::engineRand(), expected) << "draw " << i;
      ASSERT_GE(expected, 0);
      ASSERT_LE(expected, kx::ENGINE_RAND_MAX);
    }
  }
  // Unseeded, both start as if seeded with 1.
  kx::EngineRandom fresh;
  std::srand(1);
  EXPECT_EQ(fresh.next(), std::rand());
}

TEST(EngineRandom, OtherCallersOfRandDoNotMoveIt) {
  kx::EngineRandom reference(42);
  kx::engineSeed(42);
  std::srand(42);
  for (int i = 0; i < 1000; i++) {
    // A library drawing from the C library's generator between the engine's draws.
    for (int j = 0; j < i % 3; j++) (void)std::rand();
    if (i % 100 == 0) std::srand(static_cast<unsigned int>(i));
    ASSERT_EQ(kx::engineRand(), reference.next()) << "draw " << i;
  }
}

class EngineRandomStartUp : public kxtest::EngineFixture {};

// The configured seed starts both generators; -1 leaves both as they were.
TEST_F(EngineRandomStartUp, GameManagerSeedsItWithTheCLibrary) {
  ASSERT_EQ(startEngine("headless:true,random_seed:1234,"), 0);
  kx::EngineRandom reference(1234);
  for (int i = 0; i < 10; i++) EXPECT_EQ(kx::engineRand(), reference.next());
  EXPECT_EQ(std::rand(), kx::EngineRandom(1234).next());
  stopEngine();

  kx::engineSeed(99);
  kx::EngineRandom from_99(99);
  EXPECT_EQ(kx::engineRand(), from_99.next());
  ASSERT_EQ(startEngine("headless:true,random_seed:-1,"), 0);
  EXPECT_EQ(kx::engineRand(), from_99.next());
}

}  // namespace
