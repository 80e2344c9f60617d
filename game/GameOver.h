#pragma once
/// \file
/// The game-over screen, which clears the game away when it goes.

#include "core/Event.h"
#include "graphics/ViewObject.h"

/// Shows the "gameover" picture for one run of its animation. Its destruction removes
/// the game's objects and brings the title screen back.
class GameOver : public kx::ViewObject {
 public:
  GameOver();
  ~GameOver() override;
  int eventHandler(const kx::Event *p_e) override;
  int draw() override;
  /// How many game-over screens exist right now (built and not yet deleted).
  static int getLiveCount() { return live_count; }

 private:
  int time_to_live;
  static int live_count;
};
