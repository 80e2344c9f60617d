#pragma once
/// \file
/// The title, controls and game-over screens and the two heads-up displays.

#include "core/Event.h"
#include "graphics/ViewObject.h"

namespace kx {
class Music;
}

/// The title screen: P plays, TAB (held) shows the controls, Q quits. It plays the
/// title music and stays in the world, inactive, while a game runs.
class GameStart : public kx::ViewObject {
 public:
  GameStart();
  int eventHandler(const kx::Event *p_e) override;
  /// Draws the title picture, not view-object text.
  int draw() override;
  /// Builds a new game: displays, saucers, hero, ground, targets, city.
  void start();

 private:
  kx::Music *p_music;  // not owned: the resource manager owns music
};

/// The controls screen, shown over the title while TAB is held.
class GameControls : public kx::ViewObject {
 public:
  GameControls();
  int draw() override;
};

/// Shows or hides every controls screen.
void showControls(bool active);

/// The points display, top right; it also gains a point every 30th step.
class Point : public kx::ViewObject {
 public:
  Point();
  int eventHandler(const kx::Event *p_e) override;
};

/// The health display, top left. It only shows the changes sent to it.
class Health : public kx::ViewObject {
 public:
  Health();
};
