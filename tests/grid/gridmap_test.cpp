// Grid maps built by hand, from frames and text through a legend, and from the world's
// objects; malformed frames refused with a message.

#include "grid/GridMap.h"

#include <gtest/gtest.h>

#include "graphics/Frame.h"
#include "support/engine_fixture.h"
#include "world/Object.h"

namespace {

TEST(GridMapCells, FlagsCostsAndOutsideReads) {
  kx::GridMap map(4, 3);
  EXPECT_EQ(map.toText(), "####\n####\n####\n");
  map.setFloor(1, 1);
  map.setProperties(2, 1, false, true);
  map.setTransparent(3, 1, true);
  map.setCost(1, 1, 2.5f);
  map.setCost(1, 1, 0.0f);  // ignored
  map.setCost(1, 1, -1.0f);
  map.setFloor(9, 9);  // ignored
  EXPECT_EQ(map.toText(), "####\n#.+ \n####\n");
  EXPECT_EQ(map.getCost(1, 1), 2.5f);
  EXPECT_FALSE(map.hasUnitCosts());
  EXPECT_EQ(map.getMinimumCost(), 1.0f);
  map.setCost(2, 1, 0.5f);
  EXPECT_EQ(map.getMinimumCost(), 0.5f);
  EXPECT_FALSE(map.isWalkable(-1, 0));
  EXPECT_FALSE(map.isTransparent(4, 0));
  for (const auto &size :
       {std::make_pair(-1, 5), std::make_pair(5000, 1), std::make_pair(4096, 4096)}) {
    const kx::GridMap refused(size.first, size.second);
    EXPECT_EQ(refused.getWidth(), 0);
    EXPECT_EQ(refused.getHeight(), 0);
  }
}

struct FrameCase {
  const char *name;
  int width, height;
  const char *characters;
  int result;
  const char *text;  // the map's toText when read
};

const FrameCase kFrames[] = {
    {"room", 5, 3, "#####.+~##D.a.", -1, ""},  // 14 characters for 15 cells
    {"room", 5, 3, "#####.+~.##D#a#", 0, "#####\n.+..#\n#.###\n"},
    {"empty", 0, 0, "", 0, ""},
    {"negative", -2, 3, "", -1, ""},
    {"too tall", 1, 5000, "", -1, ""},
};

class FrameMaps : public kxtest::EngineFixture {};

TEST_F(FrameMaps, LegendGivesTheCellsMalformedFramesAreRefused) {
  ASSERT_EQ(startEngine(), 0);
  kx::GridLegend legend = kx::GridLegend::standard();
  legend.set('D', kx::GridCell{true, true, 3.0f});  // a game's own character: debris
  for (const FrameCase &c : kFrames) {
    SCOPED_TRACE(c.name);
    kx::GridMap map(2, 2);
    const kx::Frame frame(c.width, c.height, c.characters);
    ASSERT_EQ(kx::GridMap::fromFrame(frame, legend, &map), c.result);
    if (c.result == 0) {
      EXPECT_EQ(map.toText(), c.text);
    } else {
      EXPECT_EQ(map.getWidth(), 2);  // unchanged
    }
  }
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromFrame(kx::Frame(5, 3, "#####.+~.##D#a#"), legend, &map), 0);
  EXPECT_EQ(map.getCost(2, 1), 2.0f);
  EXPECT_EQ(map.getCost(1, 2), 3.0f);
  EXPECT_FALSE(map.isTransparent(1, 1));
  EXPECT_TRUE(map.isWalkable(1, 1));
  stopEngine();
  EXPECT_EQ(
      kxtest::countContaining(
          messages(), "GridMap::fromFrame(): Error! 14 characters for a frame of 5 x 3 cells."),
      1);
  EXPECT_EQ(
      kxtest::countContaining(messages(), "GridMap::fromFrame(): Error! A frame of -2 x 3 cells."),
      1);
}

TEST(TextMaps, RowsOfAnyLengthAndLineEnds) {
  kx::GridMap map;
  ASSERT_EQ(kx::GridMap::fromText("###\r\n#.\n#..#", kx::GridLegend::standard(), &map), 0);
  EXPECT_EQ(map.toText(), "####\n#.##\n#..#\n");
  ASSERT_EQ(kx::GridMap::fromText("", kx::GridLegend::standard(), &map), 0);
  EXPECT_EQ(map.getWidth(), 0);
  EXPECT_EQ(kx::GridMap::fromText(std::string(5000, '.'), kx::GridLegend::standard(), &map), -1);
}

// A character beyond ASCII is one cell, in text and in frames, and the legend gives it
// its cell like any other.
TEST(TextMaps, CharactersBeyondAsciiAreOneCellEach) {
  kx::GridLegend legend = kx::GridLegend::standard();
  legend.set(U'\u00b7', kx::GridCell{true, true, 1.0f});  // a dotted floor
  legend.set(U'\u2248', kx::GridCell{true, true, 2.0f});  // deep water
  EXPECT_EQ(legend.get(U'\u2248').cost, 2.0f);
  EXPECT_FALSE(legend.get(U'\u2500').walkable);  // not set: the fallback, a wall
  EXPECT_TRUE(legend.get(U'.').walkable);        // the table below U+0100 as before
  const std::string box =
      "\u250c\u2500\u2500\u2510\n\u2502\u00b7\u2248\u2502\n\u2514\u2500\u2500\u2518";
  kx::GridMap from_text;
  ASSERT_EQ(kx::GridMap::fromText(box, legend, &from_text), 0);
  EXPECT_EQ(from_text.getWidth(), 4);
  EXPECT_EQ(from_text.toText(), "####\n#..#\n####\n");
  EXPECT_EQ(from_text.getCost(2, 1), 2.0f);
  kx::GridMap from_frame;
  const kx::Frame frame(4, 3,
                        "\u250c\u2500\u2500\u2510\u2502\u00b7\u2248\u2502\u2514\u2500\u2500\u2518");
  ASSERT_EQ(kx::GridMap::fromFrame(frame, legend, &from_frame), 0);
  EXPECT_EQ(from_frame.toText(), from_text.toText());
  EXPECT_EQ(from_frame.getCost(2, 1), 2.0f);
}

class WorldMaps : public kxtest::EngineFixture {};

// HARD objects block, SOFT ones unless told otherwise, SPECTRAL ones never; a wide object
// blocks every cell it is drawn into; the area's corner is cell (0, 0).
TEST_F(WorldMaps, SolidObjectsBlockTheirCells) {
  ASSERT_EQ(startEngine(), 0);
  auto place = [](float x, float y, kx::Solidness solid, float w = 0.99f, float corner = -0.5f) {
    auto *p_o = new kx::Object;
    p_o->setSolidness(solid);
    p_o->setBox(kx::Box(kx::Vector(corner, -0.5f), w, 0.99f));
    p_o->setPosition(kx::Vector(x, y));
    return p_o;
  };
  place(11, 21, kx::HARD);
  place(12, 22, kx::SOFT);
  place(13, 23, kx::SPECTRAL);
  place(15, 21, kx::HARD, 3.0f, -1.5f);  // three cells wide, 14 to 16
  place(30, 30, kx::HARD);               // outside the area
  const kx::Box area(kx::Vector(10, 20), 8, 4);
  EXPECT_EQ(kx::GridMap::fromWorld(area).toText(),
            "........\n"
            ".#..###.\n"
            "..#.....\n"
            "........\n");
  EXPECT_EQ(kx::GridMap::fromWorld(area, false).toText(),
            "........\n"
            ".#..###.\n"
            "........\n"
            "........\n");
}

}  // namespace
