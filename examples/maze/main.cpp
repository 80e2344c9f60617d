// Maze: a small Kestrix game, written as a tutorial.
//
// Walk the hero (@) with W, A, S, D or the arrow keys, pick up every gem (*) and keep
// away from the ghost (G), which finds its way to you through the maze. Q quits.
//
// It shows, in order of appearance:
//   1. game objects: subclasses of kx::Object, created with `new`, deleted by the world;
//   2. sprites from files in both formats, and the box a one-cell sprite should get;
//   3. events: "kx-step", "kx-keyboard", "kx-collision", "kx-path" and "kx-view";
//   4. moving with collisions (WorldManager::moveObject), HARD and SOFT objects;
//   5. a path search (PathManager::findPath) that the object then follows;
//   6. a score display (ViewObject) updated by sending an EventView;
//   7. a sound, and ending the game;
//   8. characters beyond ASCII: each wall draws the box-drawing line that joins it to
//      its neighbours, one Unicode code point per cell.

#include <cstddef>
#include <string>

#include "audio/Sound.h"
#include "core/EventCollision.h"
#include "core/EventKeyboard.h"
#include "core/EventView.h"
#include "core/GameManager.h"
#include "core/GameOptions.h"
#include "core/LogManager.h"
#include "graphics/DisplayManager.h"
#include "graphics/ResourceManager.h"
#include "graphics/ViewObject.h"
#include "paths/PathManager.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

// The maze, one character per cell: # wall, * gem, H hero, G ghost.
const char *const maze[] = {
    "###############################", "#H    #    *    #            *#",
    "# ### # ####### # ######### # #", "# #*  # #     #   #       # # #",
    "# # ### # ### ##### ##### # # #", "# #     # #*#       #  *# #   #",
    "# ####### # ######### # ##### #", "#*        #           #      G#",
    "###############################",
};
const kx::Vector maze_corner(2, 3);  // where the maze's top-left cell is drawn

kx::Vector cellPosition(int column, int row) {
  return kx::Vector(maze_corner.getX() + static_cast<float>(column),
                    maze_corner.getY() + static_cast<float>(row));
}

// (2) A sprite's box is exactly the cells it covers, and touching boxes collide: a
// one-cell object would collide with its neighbours, and a path search would take the
// cells beside a wall for blocked. Every object here takes a box a little smaller.
void useOneCellBox(kx::Object *p_o) {
  p_o->setBox(kx::Box(kx::Vector(-0.5f, -0.5f), 0.99f, 0.99f));
}

int gems_left = 0;
bool game_ended = false;

// (7) The end: a message in the middle of the screen for two seconds, then the loop ends.
class GameOver : public kx::ViewObject {
 public:
  explicit GameOver(const std::string &message) {
    setViewString(message);
    setDrawValue(false);
    setLocation(kx::CENTER_CENTER);
    setColor(kx::RED);
    registerInterest(kx::STEP_EVENT);
  }
  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::STEP_EVENT && --countdown <= 0) {
      kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    return ViewObject::eventHandler(p_e);
  }

 private:
  int countdown = 60;
};

void endGame(const std::string &message) {
  if (game_ended) return;  // a ghost and a last gem in the same step: end once
  game_ended = true;
  kx::LogManager::getInstance().writeLog("Maze: %s", message.c_str());
  new GameOver(message);
  // Stop everything that moves: inactive objects are neither moved nor sent events.
  for (const char *type : {"Hero", "Ghost"}) {
    kx::ObjectList movers = kx::WorldManager::getInstance().objectsOfType(type);
    for (int i = 0; i < movers.getCount(); i++) movers[i]->setActive(false);
  }
}

// (8) The line a wall cell shows: it reaches out toward each neighbour that is a wall
// too, so the walls join up into one drawing: ─ │ ┌ ┐ └ ┘ ├ ┤ ┬ ┴ ┼.
bool isWall(int row, int column) {
  const int rows = static_cast<int>(sizeof maze / sizeof maze[0]);
  if (row < 0 || row >= rows || column < 0) return false;
  const std::string line = maze[row];
  return column < static_cast<int>(line.size()) && line[static_cast<std::size_t>(column)] == '#';
}

char32_t wallGlyph(int row, int column) {
  const int up = isWall(row - 1, column) ? 1 : 0;
  const int down = isWall(row + 1, column) ? 2 : 0;
  const int left = isWall(row, column - 1) ? 4 : 0;
  const int right = isWall(row, column + 1) ? 8 : 0;
  // Indexed by the sum of the neighbours' bits; a wall alone is a short line.
  static const char32_t glyphs[16] = {
      U'─', U'│', U'│', U'│',  // none, up, down, up + down
      U'─', U'┘', U'┐', U'┤',  // left, + up, + down, + both
      U'─', U'└', U'┌', U'├',  // right, + up, + down, + both
      U'─', U'┴', U'┬', U'┼',  // left + right, + up, + down, + both
  };
  return glyphs[up + down + left + right];
}

// (1, 8) A wall: HARD, so the hero cannot walk into it. It has no sprite: it draws its
// one character itself, a code point (char32_t) beyond ASCII.
class Wall : public kx::Object {
 public:
  Wall(kx::Vector where, char32_t line) : glyph(line) {
    setType("Wall");
    useOneCellBox(this);
    setPosition(where);
  }

  int draw() override {
    return kx::DisplayManager::getInstance().drawCharacter(getPosition(), glyph, kx::BLUE);
  }

 private:
  char32_t glyph;
};

// (3, 4) The hero: moves one cell at a time when a key says so. HARD, so walls stop it;
// its sprite, in the robust format, has two frames that the engine animates.
class Hero : public kx::Object {
 public:
  explicit Hero(kx::Vector where) {
    setType("Hero");
    setSprite("hero");
    useOneCellBox(this);
    setPosition(where);
    registerInterest(kx::KEYBOARD_EVENT);
    registerInterest(kx::STEP_EVENT);
  }

  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::KEYBOARD_EVENT) {
      const auto *p_key = static_cast<const kx::EventKeyboard *>(p_e);
      if (p_key->getKeyboardAction() == kx::KEY_RELEASED) return 1;
      wanted = direction(p_key->getKey());
      if (p_key->getKey() == kx::Keyboard::Q) kx::GameManager::getInstance().setGameOver(true);
      return 1;
    }
    if (p_e->getType() == kx::STEP_EVENT) {
      // Holding a key moves a cell every fourth step, not every step.
      if (cooldown > 0) cooldown--;
      if (cooldown == 0 && (wanted.getX() != 0 || wanted.getY() != 0)) {
        // moveObject checks collisions: a wall (HARD) refuses the move, a gem (SOFT)
        // lets it through; both get a "kx-collision" event during the move.
        kx::WorldManager::getInstance().moveObject(this, getPosition() + wanted);
        cooldown = 4;
      }
      wanted = kx::Vector(0, 0);
      return 1;
    }
    return Object::eventHandler(p_e);  // always pass on what you do not handle
  }

 private:
  static kx::Vector direction(kx::Keyboard::Key key) {
    switch (key) {
      case kx::Keyboard::W:
      case kx::Keyboard::UP_ARROW:
        return kx::Vector(0, -1);
      case kx::Keyboard::S:
      case kx::Keyboard::DOWN_ARROW:
        return kx::Vector(0, 1);
      case kx::Keyboard::A:
      case kx::Keyboard::LEFT_ARROW:
        return kx::Vector(-1, 0);
      case kx::Keyboard::D:
      case kx::Keyboard::RIGHT_ARROW:
        return kx::Vector(1, 0);
      default:
        return kx::Vector(0, 0);
    }
  }

  kx::Vector wanted;
  int cooldown = 0;
};

// (3, 6, 7) A gem: SOFT, so the hero walks onto it. On the hero's touch it plays a sound,
// adds to the score by sending an EventView, and asks the world to delete it.
class Gem : public kx::Object {
 public:
  explicit Gem(kx::Vector where) {
    setType("Gem");
    setSprite("gem");
    useOneCellBox(this);
    setSolidness(kx::SOFT);
    setPosition(where);
    gems_left++;
  }

  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() != kx::COLLISION_EVENT) return Object::eventHandler(p_e);
    const auto *p_c = static_cast<const kx::EventCollision *>(p_e);
    if (p_c->getObject1()->getType() != "Hero" || taken) return 1;  // the ghost passes over
    taken = true;
    if (kx::Sound *p_sound = kx::ResourceManager::getInstance().getSound("gem")) p_sound->play();
    // Every view object whose view string is "Score" adds 10.
    const kx::EventView add_ten("Score", 10, true);
    kx::WorldManager::getInstance().onEvent(&add_ten);
    // Deleted at the end of this step; never `delete this` in a handler.
    kx::WorldManager::getInstance().markForDelete(this);
    if (--gems_left == 0) endGame("YOU WIN");
    return 1;
  }

 private:
  bool taken = false;
};

// (5) The ghost: every second it searches a path to the hero and follows it. The base
// Object::eventHandler takes a found path and follows it at the ghost's speed, so the
// ghost only chains "kx-path" on. SOFT: it floats over gems.
class Ghost : public kx::Object {
 public:
  Ghost(kx::Vector where, kx::Object *p_chased) : p_hero(p_chased) {
    setType("Ghost");
    setSprite("ghost");
    useOneCellBox(this);
    setSolidness(kx::SOFT);
    setPosition(where);
    setSpeed(0.25f);  // cells per step
    registerInterest(kx::STEP_EVENT);
  }

  int eventHandler(const kx::Event *p_e) override {
    if (p_e->getType() == kx::STEP_EVENT) {
      if (--until_search <= 0) {
        // The result arrives later as a "kx-path" event (below).
        kx::PathManager::getInstance().findPath(this, p_hero);
        until_search = 30;
      }
      return 1;
    }
    if (p_e->getType() == kx::COLLISION_EVENT) {
      const auto *p_c = static_cast<const kx::EventCollision *>(p_e);
      if (p_c->getObject1() == p_hero || p_c->getObject2() == p_hero) endGame("GAME OVER");
      return 1;
    }
    // "kx-path": the base handler follows the path it found.
    return Object::eventHandler(p_e);
  }

 private:
  kx::Object *p_hero;  // lives as long as the game: the world deletes it at shut-down
  int until_search = 1;
};

// Loads every sprite and the sound; false (with the reason in the log) when one fails.
bool loadResources() {
  kx::ResourceManager &resources = kx::ResourceManager::getInstance();
  bool ok = true;
  for (const char *name : {"hero", "gem", "ghost"})
    ok = resources.loadSprite(std::string("sprites/") + name + "-spr.txt", name) == 0 && ok;
  ok = resources.loadSound("sounds/gem.wav", "gem") == 0 && ok;
  return ok;
}

void populateWorld() {
  // (6) The score: a view object stays put on the screen; its view string is also the
  // tag an EventView must carry to reach it.
  auto *p_score = new kx::ViewObject;
  p_score->setViewString("Score");
  p_score->setLocation(kx::TOP_RIGHT);
  p_score->setColor(kx::YELLOW);

  kx::Object *p_hero = nullptr;
  kx::Vector ghost_start;
  int row = 0;
  for (const char *line : maze) {
    for (int column = 0; line[column] != '\0'; column++) {
      const kx::Vector where = cellPosition(column, row);
      switch (line[column]) {
        case '#':
          new Wall(where, wallGlyph(row, column));  // (1) owned by the world from here on
          break;
        case '*':
          new Gem(where);
          break;
        case 'H':
          p_hero = new Hero(where);
          break;
        case 'G':
          ghost_start = where;
          break;
        default:
          break;
      }
    }
    row++;
  }
  new Ghost(ghost_start, p_hero);
}

}  // namespace

int main(int argc, char **argv) {
  // The options every game understands (--headless, --record FILE, --help ...), the
  // engine's start-up and shut-down and the exit status: all in the options layer.
  kx::GameOptions options("maze", "1.0");
  options.setFinish([] {
    kx::LogManager::getInstance().writeLog("Maze: the end, %d gems left", gems_left);
    return 0;
  });
  return options.main(argc, argv, [&options] {
    if (!loadResources()) {
      options.say("Maze: a sprite or sound did not load. See the log: " +
                      kx::LogManager::getInstance().getLogFileName(),
                  true);
      return 1;
    }
    populateWorld();
    return 0;
  });
}
