// Delve: a small turn-based dungeon crawler built on Kestrix's grid subsystem.
//
// Walk the hero (@) with W, A, S, D or the arrow keys; walking into a goblin (g) attacks
// it; SPACE or '.' waits a turn; the stairs (>) lead a level deeper; Q quits. Goblins
// chase you over a distance map and run away when hurt.
//
// It shows:
//   1. turn-based play on the fixed-rate loop: nothing moves until a key press makes a
//      turn; the steps in between only draw;
//   2. generated levels (rooms, caves, a drunkard's walk, by depth), from a random
//      stream the game owns and seeds once (from the run's seed, so replays match);
//   3. field of view with remembered cells, drawn by one object for the whole map;
//   4. monsters walking down a distance map toward the hero, and down a flee map away;
//   5. a HUD of view objects; record, replay, headless and terminal as in any game.
//
// Options: those of every Kestrix game (delve --help lists them) and --seed N (the same
// levels whatever the run's seed).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/GameOptions.h"
#include "core/LogManager.h"
#include "graphics/DisplayManager.h"
#include "graphics/ViewObject.h"
#include "grid/DistanceMap.h"
#include "grid/FieldOfView.h"
#include "grid/MapGenerator.h"
#include "grid/Random.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

const int kMapTop = 1;      // the map's first row on screen, under the HUD
const int kSight = 8;       // how far the hero sees
const int kAwareness = 12;  // goblins closer than this (by walking) give chase

class Monster;

// Everything a turn needs, in one place.
struct Dungeon {
  kx::GridMap map;
  kx::FieldOfView fov;
  kx::DistanceMap to_hero;    // monsters walk down it
  kx::DistanceMap from_hero;  // hurt monsters walk down this one, away
  kx::GridPoint stairs;
  kx::Random levels{1};  // lays out the levels
  kx::Random combat{2};  // decides the blows: its own stream, so levels stay alike
  std::vector<Monster *> monsters;
  kx::Object *p_hero = nullptr;
  kx::ViewObject *p_health = nullptr, *p_depth = nullptr, *p_turn = nullptr;
  int depth = 0;
  int turn = 0;
  bool over = false;
};
Dungeon dungeon;

kx::Vector screenOf(kx::GridPoint p) {
  return kx::Vector(static_cast<float>(p.x), static_cast<float>(p.y + kMapTop));
}
kx::GridPoint cellOf(const kx::Object *p_o) {
  return kx::GridPoint(static_cast<int>(p_o->getPosition().getX()),
                       static_cast<int>(p_o->getPosition().getY()) - kMapTop);
}

// (3) The map: what is seen now in white, what was seen before in blue, the rest blank.
class Level : public kx::Object {
 public:
  Level() {
    setType("Level");
    setSolidness(kx::SPECTRAL);
    setAltitude(0);
    const kx::DisplayManager &display = kx::DisplayManager::getInstance();
    setBox(kx::Box(kx::Vector(0, 0), static_cast<float>(display.getCharColumns()),
                   static_cast<float>(display.getCharRows())));
  }
  int draw() override {
    const kx::DisplayManager &display = kx::DisplayManager::getInstance();
    for (int y = 0; y < dungeon.map.getHeight(); y++)
      for (int x = 0; x < dungeon.map.getWidth(); x++) {
        if (!dungeon.fov.isRemembered(x, y)) continue;
        const bool stairs = kx::GridPoint(x, y) == dungeon.stairs;
        const char ch = stairs ? '>' : dungeon.map.isWalkable(x, y) ? '.' : '#';
        const kx::Color color = !dungeon.fov.isVisible(x, y) ? kx::BLUE
                                : stairs                     ? kx::YELLOW
                                                             : kx::WHITE;
        display.drawCharacter(screenOf(kx::GridPoint(x, y)), ch, color);
      }
    return 0;
  }
};

// A goblin: drawn only where the hero sees it.
class Monster : public kx::Object {
 public:
  explicit Monster(kx::GridPoint where) {
    setType("Monster");
    setSolidness(kx::SPECTRAL);
    setAltitude(2);
    setPosition(screenOf(where));
  }
  int draw() override {
    if (!dungeon.fov.isVisible(cellOf(this))) return 0;
    return kx::DisplayManager::getInstance().drawCharacter(getPosition(), 'g',
                                                           health < 3 ? kx::MAGENTA : kx::GREEN);
  }
  int health = 3;
};

bool monsterAt(kx::GridPoint p, Monster **p_found = nullptr) {
  for (Monster *p_m : dungeon.monsters)
    if (cellOf(p_m) == p) {
      if (p_found) *p_found = p_m;
      return true;
    }
  return false;
}

// (2) A new level: the generator by depth, the hero on a floor cell, the stairs on the
// floor cell farthest from the hero, goblins away from the hero.
void newLevel() {
  dungeon.depth++;
  for (Monster *p_m : dungeon.monsters) kx::WorldManager::getInstance().markForDelete(p_m);
  dungeon.monsters.clear();
  const int w = kx::DisplayManager::getInstance().getCharColumns();
  const int h = kx::DisplayManager::getInstance().getCharRows() - kMapTop;
  switch (dungeon.depth % 3) {
    case 1:
      dungeon.map = kx::generateRooms(w, h, dungeon.levels);
      break;
    case 2:
      dungeon.map = kx::generateCaves(w, h, dungeon.levels);
      break;
    default:
      dungeon.map = kx::generateDrunkard(w, h, dungeon.levels);
      break;
  }
  std::vector<kx::GridPoint> floors;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (dungeon.map.isWalkable(x, y)) floors.emplace_back(x, y);
  const kx::GridPoint hero = floors[static_cast<std::size_t>(dungeon.levels.below(floors.size()))];
  dungeon.p_hero->setPosition(screenOf(hero));
  kx::DistanceMap from_start;
  from_start.compute(dungeon.map, {hero}, kx::FOUR);
  dungeon.stairs = hero;
  for (const kx::GridPoint &p : floors)
    if (from_start.get(p) > from_start.get(dungeon.stairs)) dungeon.stairs = p;
  for (int i = 0; i < 2 + dungeon.depth * 2; i++) {
    const kx::GridPoint p = floors[static_cast<std::size_t>(dungeon.levels.below(floors.size()))];
    if (from_start.get(p) < 6 || p == dungeon.stairs || monsterAt(p)) continue;
    dungeon.monsters.push_back(new Monster(p));
  }
  dungeon.fov.clearMemory();
  dungeon.fov.compute(dungeon.map, hero, kSight);
  kx::LogManager::getInstance().writeLog("Delve: depth %d, %zu goblins, level stream %s",
                                         dungeon.depth, dungeon.monsters.size(),
                                         dungeon.levels.getState().c_str());
}

void updateHud() {
  dungeon.p_depth->setValue(dungeon.depth);
  dungeon.p_turn->setValue(dungeon.turn);
}

void endGame(const char *why) {
  dungeon.over = true;
  kx::LogManager::getInstance().writeLog("Delve: %s at depth %d, turn %d", why, dungeon.depth,
                                         dungeon.turn);
  auto *p_message = new kx::ViewObject;
  p_message->setViewString(why);
  p_message->setDrawValue(false);
  p_message->setLocation(kx::CENTER_CENTER);
  p_message->setColor(kx::RED);
}

// (4) The goblins' half of a turn: next to the hero they strike; hurt ones flee; the
// others within reach walk down the distance map toward the hero.
void monstersAct() {
  const kx::GridPoint hero = cellOf(dungeon.p_hero);
  dungeon.to_hero.compute(dungeon.map, {hero}, kx::FOUR);
  dungeon.from_hero = dungeon.to_hero;
  dungeon.from_hero.makeFlee(dungeon.map, -1.2f);
  for (Monster *p_m : dungeon.monsters) {
    const kx::GridPoint at = cellOf(p_m);
    const float distance = dungeon.to_hero.get(at);
    if (distance == 1.0f && p_m->health > 1) {
      if (dungeon.combat.chance(0.6)) {
        dungeon.p_health->setValue(dungeon.p_health->getValue() - dungeon.combat.roll(1, 3));
      }
      continue;
    }
    if (distance > kAwareness) continue;
    const kx::DistanceMap &walk = p_m->health > 1 ? dungeon.to_hero : dungeon.from_hero;
    kx::GridPoint next;
    if (walk.nextStep(dungeon.map, at, &next) && next != hero && !monsterAt(next))
      p_m->setPosition(screenOf(next));
  }
}

// (1) One turn, made by one key press: the hero's move or blow, then the goblins'.
void heroTurn(kx::GridPoint step) {
  const kx::GridPoint target(cellOf(dungeon.p_hero).x + step.x, cellOf(dungeon.p_hero).y + step.y);
  Monster *p_m = nullptr;
  if (monsterAt(target, &p_m)) {
    p_m->health -= dungeon.combat.roll(1, 2);
    if (p_m->health <= 0) {
      kx::WorldManager::getInstance().markForDelete(p_m);
      dungeon.monsters.erase(std::find(dungeon.monsters.begin(), dungeon.monsters.end(), p_m));
    }
  } else if (dungeon.map.isWalkable(target)) {
    dungeon.p_hero->setPosition(screenOf(target));
  } else if (step != kx::GridPoint(0, 0)) {
    return;  // a wall: no time passes
  }
  dungeon.turn++;
  if (cellOf(dungeon.p_hero) == dungeon.stairs) {
    newLevel();
  } else {
    monstersAct();
  }
  dungeon.fov.compute(dungeon.map, cellOf(dungeon.p_hero), kSight);
  updateHud();
  if (dungeon.p_health->getValue() <= 0) endGame("GAME OVER");
}

// The hero: waits for a key; each press is one turn.
class Hero : public kx::Object {
 public:
  Hero() {
    setType("Hero");
    setSolidness(kx::SPECTRAL);
    setAltitude(3);
    registerInterest(kx::KEYBOARD_EVENT);
  }
  int draw() override {
    return kx::DisplayManager::getInstance().drawCharacter(getPosition(), '@', kx::YELLOW);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::KEYBOARD_EVENT) return Object::eventHandler(p_e);
    const auto *p_key = static_cast<const kx::EventKeyboard *>(p_e);
    if (p_key->getKeyboardAction() != kx::KEY_PRESSED) return 1;  // a turn per press
    if (p_key->getKey() == kx::Keyboard::Q) {
      kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (dungeon.over) return 1;
    switch (p_key->getKey()) {
      case kx::Keyboard::W:
      case kx::Keyboard::UP_ARROW:
        heroTurn(kx::GridPoint(0, -1));
        break;
      case kx::Keyboard::S:
      case kx::Keyboard::DOWN_ARROW:
        heroTurn(kx::GridPoint(0, 1));
        break;
      case kx::Keyboard::A:
      case kx::Keyboard::LEFT_ARROW:
        heroTurn(kx::GridPoint(-1, 0));
        break;
      case kx::Keyboard::D:
      case kx::Keyboard::RIGHT_ARROW:
        heroTurn(kx::GridPoint(1, 0));
        break;
      case kx::Keyboard::SPACE:
      case kx::Keyboard::PERIOD:
        heroTurn(kx::GridPoint(0, 0));
        break;
      default:
        break;
    }
    return 1;
  }
};

kx::ViewObject *hudValue(const char *label, kx::ViewObjectLocation where, int value) {
  auto *p_v = new kx::ViewObject;
  p_v->setViewString(label);
  p_v->setLocation(where);
  p_v->setValue(value);
  p_v->setBorder(false);  // one row, above the map
  return p_v;
}

void populateWorld(std::uint64_t seed) {
  dungeon.levels.seed(seed);
  dungeon.combat.seed(seed ^ 0x5eedULL);
  new Level;
  dungeon.p_hero = new Hero;
  dungeon.p_health = hudValue("Health", kx::TOP_LEFT, 20);
  dungeon.p_depth = hudValue("Depth", kx::TOP_CENTER, 0);
  dungeon.p_turn = hudValue("Turn", kx::TOP_RIGHT, 0);
  newLevel();
  updateHud();
}

}  // namespace

int main(int argc, char **argv) {
  // The options every game understands (--headless, --record FILE, --help ...), the
  // engine's start-up and shut-down and the exit status come from the options layer;
  // --seed is delve's own.
  kx::GameOptions options("delve", "1.0");
  long long seed = -1;
  options.addOption(
      "--seed", {"N"}, "the same levels whatever the run's seed",
      [&](const std::vector<std::string> &values) {
        char *end = nullptr;
        seed = std::strtoll(values[0].c_str(), &end, 10);
        if (values[0].empty() || *end != '\0' || seed < 0) {
          options.say("delve: --seed wants a number from 0 up, not '" + values[0] + "'", true);
          return false;
        }
        return true;
      });
  options.setFinish([] {
    kx::LogManager::getInstance().writeLog("Delve: the end at depth %d, turn %d", dungeon.depth,
                                           dungeon.turn);
    return 0;
  });
  return options.main(argc, argv, [&seed] {
    // Without --seed the levels come from the run's seed (the one a replay carries), not
    // from the C library's generator, which libraries may draw from too.
    populateWorld(seed >= 0
                      ? static_cast<std::uint64_t>(seed)
                      : static_cast<std::uint64_t>(kx::GameManager::getInstance().getRandomSeed()));
    return 0;
  });
}
