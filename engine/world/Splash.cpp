/*
 * Plays a short opening scene inside the normal game loop. splash() creates the lettering and runs
 * the loop; the lettering slides in from the right, stops, turns upright and creates the emblem,
 * which rises from below, comes to rest and ends the loop. Each part counts step events in its own
 * countdown, which runs on below zero to time the later stages. A key ends the scene early through
 * the game-over flag that both parts test first.
 */
#include "world/Splash.h"

#include "core/Config.h"
#include "core/EventKeyboard.h"
#include "core/GameManager.h"
#include "core/LogManager.h"
#include "graphics/Animation.h"
#include "graphics/Frame.h"
#include "graphics/Sprite.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

// "KESTRIX" in two letterings, 47 x 8: frame 0 slanted, frame 1 upright.
const int LETTERS_WIDTH = 47;
const int LETTERS_HEIGHT = 8;
// The rows follow one another without line breaks: 8 rows of 47 characters, 376 in all, with an
// escaped backslash counting as one. A row of another length would shift every row after it.
const char *const LETTERS_SLANTED =
    "                                               "
    "      /   /  ____  ____ _____  ___   ___  \\   /"
    "     /  /  /     /       /   /   \\   /    \\ /  "
    "    /_/   /___  /___    /   /___/   /     X    "
    "   / \\   /         /   /   / \\     /     X     "
    "  /  \\  /         /   /   /  \\    /    / \\     "
    " /   \\ /____  ___/   /   /   \\  _/_  /   \\     "
    " =========================================     ";
const char *const LETTERS_UPRIGHT =
    "                                               "
    "   |   /  ____  ____ _____  ___   ___  \\   /   "
    "   |  /  |     |       |   |   \\   |    \\ /    "
    "   |_/   |___  |___    |   |___/   |     X     "
    "   | \\   |         |   |   | \\     |     X     "
    "   |  \\  |         |   |   |  \\    |    / \\    "
    "   |   \\ |____  ___|   |   |   \\  _|_  /   \\   "
    "   =========================================   ";

// The kestrel emblem, 11 x 7: wings raised, then wings lowered.
const int EMBLEM_WIDTH = 11;
const int EMBLEM_HEIGHT = 7;
const char *const EMBLEM_WINGS_UP =
    "__       __"
    "\\ \\  _  / /"
    " \\ \\(o)/ / "
    "  \\_/ \\_/  "
    "    |v|    "
    "    / \\    "
    "   ^   ^   ";
const char *const EMBLEM_WINGS_DOWN =
    "     _     "
    "    (o)    "
    " __/   \\__ "
    "/__  v  __\\"
    "   \\   /   "
    "    / \\    "
    "   ^   ^   ";

// The kestrel at rest, 9 x 6.
const int REST_WIDTH = 9;
const int REST_HEIGHT = 6;
const char *const EMBLEM_REST =
    "   ___   "
    "  (o o)  "
    " /  v  \\ "
    "|  /|\\  |"
    " \\_| |_/ "
    "   ^ ^   ";

const int LETTERS_COUNTDOWN = 15;
// The lettering lives 15 + 75 = 90 steps. It creates the emblem at 0, and the emblem then lasts 30
// + 45 = 75 steps, so both finish at about the same time.
const int LETTERS_END = -75;
const int EMBLEM_COUNTDOWN = 30;
const int EMBLEM_REST_AT = -15;
const int EMBLEM_END = -45;

// The caller owns the sprite and must delete it; both parts do so in their destructors.
Sprite *makeSprite(const char *label, Color color, int width, int height,
                   std::initializer_list<const char *> frames) {
  auto *p_sprite = new Sprite(static_cast<int>(frames.size()));
  p_sprite->setWidth(width);
  p_sprite->setHeight(height);
  p_sprite->setColor(color);
  p_sprite->setLabel(label);
  for (const char *frame : frames) p_sprite->pushFrame(Frame(width, height, frame));
  return p_sprite;
}

// How a part of the splash meets an event that ends the splash.
enum class SplashExit { NONE, LOOP_OVER, KEY };

// Once the loop is over every part goes; a key ends the loop and the part goes with it.
SplashExit leaveSplash(Object *p_part, const Event *p_e) {
  // The flag is tested before the key: the first part to receive a key sets it, and the other part
  // then leaves through this branch on its next event, whatever that event is.
  GameManager &game_manager = GameManager::getInstance();
  if (game_manager.getGameOver()) {
    WorldManager::getInstance().markForDelete(p_part);
    return SplashExit::LOOP_OVER;
  }
  if (p_e->getType() == KEYBOARD_EVENT) {
    game_manager.setGameOver(true);
    WorldManager::getInstance().markForDelete(p_part);
    return SplashExit::KEY;
  }
  return SplashExit::NONE;
}

}  // namespace

int splash() {
  LogManager &log_manager = LogManager::getInstance();
  log_manager.writeLog(10, "splash(): Started.");
  // Tested before anything is created, so a failed call leaves no object behind.
  if (!GameManager::getInstance().isStarted()) {
    log_manager.writeLog("splash(): Error! Cannot run splash screen until game manger is started.");
    return -1;
  }
  new Splash;  // the world manager owns it
  GameManager::getInstance().run();
  log_manager.writeLog(10, "splash(): Finished.");
  return 0;
}

Splash::Splash() : countdown(LETTERS_COUNTDOWN) {
  p_sprite = makeSprite("splash", GREEN, LETTERS_WIDTH, LETTERS_HEIGHT,
                        {LETTERS_SLANTED, LETTERS_UPRIGHT});
  Animation letters;
  letters.setSprite(p_sprite);
  letters.setIndex(0);
  letters.setSlowdownCount(-1);  // frames change only when told to
  setAnimation(letters, true);

  setType("Splash");
  setSolidness(SPECTRAL);

  const Box view = WorldManager::getInstance().getView();
  const Box own_box = getBox();
  // The centre starts half a box beyond the right edge, so the lettering is just out of sight:
  // with a view 80 wide from 0 and a box 47 wide, x is 80 + 23.5 = 103.5.
  setPosition(Vector(view.getCorner().getX() + view.getHorizontal() + own_box.getHorizontal() / 2,
                     view.getCorner().getY() + view.getVertical() / 2));
  // Half the frame time, in whole milliseconds; below 2 ms the letters still move in
  // one step rather than dividing by zero.
  int h = Config::getInstance().getFrameTime() / 2;
  if (h < 1) h = 1;
  // With that view and a frame time of 33 ms, h is 16 and the speed is -(40 + 23.5 + 11) / 16,
  // about -4.66 cells a step.
  setVelocity(Vector(
      -(view.getHorizontal() / 2 + own_box.getHorizontal() / 2 + 11) / static_cast<float>(h), 0));

  registerInterest(STEP_EVENT);
  registerInterest(KEYBOARD_EVENT);
}

Splash::~Splash() {
  unregisterInterest(STEP_EVENT);
  unregisterInterest(KEYBOARD_EVENT);
  delete p_sprite;
}

int Splash::eventHandler(const Event *p_e) {
  if (leaveSplash(this, p_e) != SplashExit::NONE) return 0;
  if (p_e->getType() != STEP_EVENT) return 0;
  countdown--;
  if (countdown == 0) {
    Animation letters = getAnimation();
    letters.setIndex(1);  // the upright lettering
    setAnimation(letters, false);
    setVelocity(Vector(0, 0));
    // Half of the 47 wide lettering is 23.5, so 24 puts the emblem's centre just past its right
    // end. The position is read after the lettering has stopped, so the target stays right.
    new SplashKestrix(Vector(getPosition().getX() + 24, getPosition().getY() + 1));
  }
  if (countdown == LETTERS_END) WorldManager::getInstance().markForDelete(this);
  return 1;
}

SplashKestrix::SplashKestrix(Vector init_target)
    : target(init_target), countdown(EMBLEM_COUNTDOWN) {
  p_sprite = makeSprite("splash-kestrix", BLUE, EMBLEM_WIDTH, EMBLEM_HEIGHT,
                        {EMBLEM_WINGS_UP, EMBLEM_WINGS_DOWN});
  p_sprite->setSlowdown(2);
  Animation emblem;
  emblem.setSprite(p_sprite);
  emblem.setIndex(0);
  setAnimation(emblem, true);

  setType("SplashKestrix");
  setSolidness(SPECTRAL);

  const Box view = WorldManager::getInstance().getView();
  setPosition(Vector(target.getX(), view.getCorner().getY() + view.getVertical() + 6));
  // The distance is spread over 30 steps, the same number as EMBLEM_COUNTDOWN, and the two must
  // change together. From y 30 to a target at 13 the speed is -17 / 30, about -0.57.
  setVelocity(Vector(0, -(getPosition().getY() - target.getY()) / 30));

  registerInterest(STEP_EVENT);
  registerInterest(KEYBOARD_EVENT);
}

SplashKestrix::~SplashKestrix() {
  unregisterInterest(STEP_EVENT);
  unregisterInterest(KEYBOARD_EVENT);
  delete p_sprite;
}

int SplashKestrix::eventHandler(const Event *p_e) {
  const SplashExit ending = leaveSplash(this, p_e);
  // Only the part that receives the key itself reports 1; leaving because the loop is already over
  // reports 0.
  if (ending != SplashExit::NONE) return ending == SplashExit::KEY ? 1 : 0;
  if (p_e->getType() != STEP_EVENT) return 0;
  countdown--;
  // Rounding can leave the emblem slightly short of its target after 30 steps, so it keeps rising
  // until it is there. Later steps merely set zero again.
  if (countdown <= 0 && getPosition().getY() <= target.getY()) setVelocity(Vector(0, 0));
  if (countdown == EMBLEM_REST_AT) {
    // The new sprite is in place before the old one goes, so the animation never
    // points at a deleted sprite.
    Sprite *p_rest = makeSprite("splash-kestrix", GREEN, REST_WIDTH, REST_HEIGHT, {EMBLEM_REST});
    Animation rest;
    rest.setSprite(p_rest);
    rest.setIndex(1);
    setAnimation(rest, true);
    delete p_sprite;
    p_sprite = p_rest;
    setPosition(Vector(getPosition().getX() - 1, getPosition().getY()));
  }
  // This is the 75th step. Setting the flag ends the loop that splash() started, and makes a
  // lettering that is still there leave at its next event.
  if (countdown == EMBLEM_END) {
    GameManager::getInstance().setGameOver(true);
    WorldManager::getInstance().markForDelete(this);
  }
  return 1;
}

}  // namespace kx
