// Delve: a small turn-based dungeon crawler built on Kestrix's grid subsystem.
//
// Walk the hero (@) with h j k l (y u b n diagonally), W, A, S, D, the arrow keys or the
// numpad (Home, End, Page Up and Page Down diagonally); a held key walks on at the key
// repeat of kx-config.txt; walking into a monster attacks it; SPACE, '.' or numpad 5
// waits a turn; the stairs (>) lead a level deeper, and '>' beside them takes them; '?'
// shows the keys; Q quits. Monsters
// chase you over a distance map and run away when hurt: goblins (g) as fast as you, wisps
// (w) twice as fast, oozes (o) at half your speed.
//
// It shows:
//   1. turn-based play on the fixed-rate loop: nothing moves until a key press makes a
//      turn; the steps in between only draw;
//   2. generated levels (rooms, caves, a drunkard's walk, by depth), from a random
//      stream the game owns and seeds once (from the run's seed, so replays match);
//   3. field of view with remembered cells, drawn by one object for the whole map;
//   4. monsters walking down a distance map toward the hero, and down a flee map away;
//   5. a HUD of view objects; record, replay, headless and terminal as in any game;
//   6. turns by speed from a scheduler: the hero and every monster have an id and a speed
//      in a kx::SpeedScheduler, which says who acts next.
//
// Options: those of every Kestrix game (delve --help lists them) and --seed N, from 0 to
// 9223372036854775807 (the same levels whatever the run's seed; a recording keeps it, so
// its replay needs no --seed).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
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
#include "grid/Scheduler.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

const int kMapTop = 1;      // the map's first row on screen, under the HUD
const int kSight = 8;       // how far the hero sees
const int kAwareness = 12;  // monsters closer than this (by walking) give chase
const int kHeroId = 0;      // the hero's id in the turn scheduler; monsters count from 1
const int kHeroSpeed = 2;   // goblins too; wisps 4, oozes 1

// A kind of monster: its letter, colour, speed, health and blow.
struct Kind {
  char letter;
  kx::Color color;
  int speed;
  int health;
  int blow;  // a blow takes 1 to this much health
};
const Kind kGoblin = {'g', kx::GREEN, kHeroSpeed, 3, 3};
const Kind kWisp = {'w', kx::CYAN, 2 * kHeroSpeed, 2, 2};
const Kind kOoze = {'o', kx::RED, kHeroSpeed / 2, 5, 4};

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
  kx::SpeedScheduler turns;  // the hero and the monsters, by id
  int next_id = 1;           // the id of the next monster made
  kx::Object *p_hero = nullptr;
  kx::ViewObject *p_health = nullptr, *p_depth = nullptr, *p_turn = nullptr;
  kx::ViewObject *p_help = nullptr;  // the keys, while '?' shows them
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

// A monster: drawn only where the hero sees it, in magenta once hurt.
class Monster : public kx::Object {
 public:
  Monster(kx::GridPoint where, const Kind &of) : kind(of), health(of.health) {
    setType("Monster");
    setSolidness(kx::SPECTRAL);
    setAltitude(2);
    setPosition(screenOf(where));
  }
  int draw() override {
    if (!dungeon.fov.isVisible(cellOf(this))) return 0;
    return kx::DisplayManager::getInstance().drawCharacter(
        getPosition(), kind.letter, health < kind.health ? kx::MAGENTA : kind.color);
  }
  const Kind &kind;
  int health;
  int id = dungeon.next_id++;
};

bool monsterAt(kx::GridPoint p, Monster **p_found = nullptr) {
  for (Monster *p_m : dungeon.monsters)
    if (cellOf(p_m) == p) {
      if (p_found) *p_found = p_m;
      return true;
    }
  return false;
}

void runTurns();

// (2) A new level: the generator by depth, the hero on a floor cell, the stairs on the
// floor cell farthest from the hero, monsters away from the hero (goblins, a wisp
// second and an ooze fourth of every four).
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
    const Kind &kind = i % 4 == 1 ? kWisp : i % 4 == 3 ? kOoze : kGoblin;
    dungeon.monsters.push_back(new Monster(p, kind));
  }
  // (6) The level's clock starts at 0: the hero first, then the monsters in the order they
  // were made, so at a tie the hero acts first and the monsters in that order.
  dungeon.turns.clear();
  dungeon.turns.add(kHeroId, kHeroSpeed);
  for (const Monster *p_m : dungeon.monsters) dungeon.turns.add(p_m->id, p_m->kind.speed);
  dungeon.fov.clearMemory();
  dungeon.fov.compute(dungeon.map, hero, kSight);
  kx::LogManager::getInstance().writeLog("Delve: depth %d, %zu monsters, level stream %s",
                                         dungeon.depth, dungeon.monsters.size(),
                                         dungeon.levels.getState().c_str());
  runTurns();  // a wisp gets its first turn before the hero's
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

// (4) A monster's turn: next to the hero it strikes; a hurt one flees; the others within
// reach walk down the distance map toward the hero.
void monsterActs(Monster *p_m) {
  const kx::GridPoint hero = cellOf(dungeon.p_hero);
  const kx::GridPoint at = cellOf(p_m);
  const float distance = dungeon.to_hero.get(at);
  if (distance == 1.0f && p_m->health > 1) {
    if (dungeon.combat.chance(0.6)) {
      const int blow = dungeon.combat.roll(1, p_m->kind.blow);
      dungeon.p_health->setValue(dungeon.p_health->getValue() - blow);
    }
    return;
  }
  if (distance > kAwareness) return;
  const kx::DistanceMap &walk = p_m->health > 1 ? dungeon.to_hero : dungeon.from_hero;
  kx::GridPoint next;
  if (walk.nextStep(dungeon.map, at, &next) && next != hero && !monsterAt(next))
    p_m->setPosition(screenOf(next));
}

// (6) The monsters' turns up to the hero's next: the scheduler names who acts, the
// distance maps come from where the hero stands (it does not move meanwhile).
void runTurns() {
  dungeon.to_hero.compute(dungeon.map, {cellOf(dungeon.p_hero)}, kx::FOUR);
  dungeon.from_hero = dungeon.to_hero;
  dungeon.from_hero.makeFlee(dungeon.map, -1.2f);
  for (int id = dungeon.turns.next(); id != kHeroId && id >= 0; id = dungeon.turns.next()) {
    for (Monster *p_m : dungeon.monsters)
      if (p_m->id == id) {
        monsterActs(p_m);
        break;
      }
  }
}

// (1) One turn, made by one key press: the hero's move or blow, then the monsters' turns
// until the hero's next.
void heroTurn(kx::GridPoint step) {
  const kx::GridPoint target(cellOf(dungeon.p_hero).x + step.x, cellOf(dungeon.p_hero).y + step.y);
  Monster *p_m = nullptr;
  if (monsterAt(target, &p_m)) {
    p_m->health -= dungeon.combat.roll(1, 2);
    if (p_m->health <= 0) {
      dungeon.turns.remove(p_m->id);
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
    runTurns();
  }
  dungeon.fov.compute(dungeon.map, cellOf(dungeon.p_hero), kSight);
  updateHud();
  if (dungeon.p_health->getValue() <= 0) endGame("GAME OVER");
}

// What a key press asks for. The character typed wins ('>' and '?' whatever key gave
// them, h j k l y u b n as typed); keys that typed none of delve's characters count by
// key (W A S D, the arrows, the numpad, Home, End, Page Up and Page Down).
struct Command {
  enum Kind { NONE, MOVE, DESCEND, HELP, QUIT } kind = NONE;
  kx::GridPoint step;
};

Command move(int dx, int dy) {
  Command command;
  command.kind = Command::MOVE;
  command.step = kx::GridPoint(dx, dy);
  return command;
}

Command commandOf(const kx::EventKeyboard &key) {
  Command command;
  switch (key.getCharacter()) {
    case U'>':
      command.kind = Command::DESCEND;
      return command;
    case U'?':
      command.kind = Command::HELP;
      return command;
    case U'h':
      return move(-1, 0);
    case U'j':
      return move(0, 1);
    case U'k':
      return move(0, -1);
    case U'l':
      return move(1, 0);
    case U'y':
      return move(-1, -1);
    case U'u':
      return move(1, -1);
    case U'b':
      return move(-1, 1);
    case U'n':
      return move(1, 1);
    default:
      break;
  }
  namespace K = kx::Keyboard;
  switch (key.getKey()) {
    case K::Q:
      command.kind = Command::QUIT;
      return command;
    case K::W:
    case K::UP_ARROW:
    case K::NUMPAD8:
      return move(0, -1);
    case K::S:
    case K::DOWN_ARROW:
    case K::NUMPAD2:
      return move(0, 1);
    case K::A:
    case K::LEFT_ARROW:
    case K::NUMPAD4:
      return move(-1, 0);
    case K::D:
    case K::RIGHT_ARROW:
    case K::NUMPAD6:
      return move(1, 0);
    case K::HOME:
    case K::NUMPAD7:
      return move(-1, -1);
    case K::PAGE_UP:
    case K::NUMPAD9:
      return move(1, -1);
    case K::END:
    case K::NUMPAD1:
      return move(-1, 1);
    case K::PAGE_DOWN:
    case K::NUMPAD3:
      return move(1, 1);
    case K::SPACE:
    case K::PERIOD:
    case K::NUMPAD5:
      return move(0, 0);
    default:
      return command;
  }
}

// '>': onto the stairs when they are next to the hero (a turn, and the level below);
// elsewhere a note in the log and no turn.
void descend() {
  const kx::GridPoint at = cellOf(dungeon.p_hero);
  const int dx = dungeon.stairs.x - at.x;
  const int dy = dungeon.stairs.y - at.y;
  if (dx < -1 || dx > 1 || dy < -1 || dy > 1) {
    kx::LogManager::getInstance().writeLog("Delve: no stairs here (they show as '>')");
    return;
  }
  heroTurn(kx::GridPoint(dx, dy));
}

// '?': the keys in a box at the bottom of the screen, or away again.
void toggleHelp() {
  kx::ViewObject *&p_help = dungeon.p_help;
  if (p_help) {
    kx::WorldManager::getInstance().markForDelete(p_help);
    p_help = nullptr;
    return;
  }
  p_help = new kx::ViewObject;
  p_help->setViewString("walk: hjkl yubn WASD arrows numpad | wait: . | down: > | quit: Q");
  p_help->setDrawValue(false);
  p_help->setLocation(kx::BOT_CENTER);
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
    // A turn per press; a held key presses again at the engine's key repeat.
    if (p_key->getKeyboardAction() != kx::KEY_PRESSED) return 1;
    const Command command = commandOf(*p_key);
    if (command.kind == Command::QUIT) {
      kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (p_key->isRepeat() && command.kind != Command::MOVE) return 1;  // walking only
    if (command.kind == Command::HELP) {
      toggleHelp();
      return 1;
    }
    if (dungeon.over) return 1;
    if (command.kind == Command::MOVE) heroTurn(command.step);
    if (command.kind == Command::DESCEND) descend();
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

// A seed: decimal digits only (no sign, no spaces), from 0 to the largest long long.
bool readSeed(const std::string &text, long long &out) {
  if (text.empty()) return false;
  unsigned long long value = 0;
  int digits = 0;  // those after the leading zeros: past 19 it is out of range
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    if (value != 0 || c != '0') digits++;
    if (digits > 19) return false;
    value = value * 10 + static_cast<unsigned long long>(c - '0');
  }
  if (value > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return false;
  out = static_cast<long long>(value);
  return true;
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
        if (!readSeed(values[0], seed)) {
          options.say(
              "delve: --seed wants a number from 0 to 9223372036854775807, not '" + values[0] + "'",
              true);
          return false;
        }
        return true;
      });
  options.setFinish([] {
    kx::LogManager::getInstance().writeLog("Delve: the end at depth %d, turn %d", dungeon.depth,
                                           dungeon.turn);
    // Who acts when on this level, as the scheduler would save it.
    kx::LogManager::getInstance().writeLog("Delve: turns %s", dungeon.turns.getState().c_str());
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
