#pragma once
/// \file
/// The scrolling scenery, the ground, and the targets rolling along it with their
/// speech bubbles.

#include <string>

#include "core/Event.h"
#include "core/EventCollision.h"
#include "core/Vector.h"
#include "graphics/ViewObject.h"
#include "world/Object.h"

namespace kx {
class Music;
}

/// What tells one scrolling background layer from another.
struct BackgroundLayer {
  const char *const *pictures;  // one of them, chosen with engineRand() when there are several
  int picture_count;
  const char *type;
  float speed;  // columns per step, leftwards
  int altitude;
  float wrap;       // columns it jumps right when it leaves the world
  bool new_height;  // comes back at a new height, rows 4 to 8
};

/// A cloud: one of three pictures, drifting slowly; comes back 100 columns further
/// right at a new height when it leaves the world.
extern const BackgroundLayer CLOUDS;
/// The mountains, the slowest layer; two of them tile the width of the world.
extern const BackgroundLayer MOUNTAINS;
/// The city skyline, the fastest layer; made for each game.
extern const BackgroundLayer CITY;

/// A piece of scrolling scenery: spectral, it drifts left and wraps round when it
/// leaves the world. The game makes its layers through the three classes below.
class Background : public kx::Object {
 public:
  Background(const BackgroundLayer &layer, kx::Vector start);
  int eventHandler(const kx::Event *p_e) override;
  /// The layer it belongs to.
  const BackgroundLayer &getLayer() const { return layer; }

 private:
  const BackgroundLayer &layer;
};

/// A cloud of the CLOUDS layer; four are made at start-up and kept.
class BackgroundCloud : public Background {
 public:
  explicit BackgroundCloud(kx::Vector start);
};

/// The mountains of the MOUNTAINS layer; two are made at start-up and kept.
class BackgroundFar : public Background {
 public:
  explicit BackgroundFar(kx::Vector start);
};

/// The city skyline of the CITY layer; two are made for each game and removed when it
/// ends, by their type "BackgroundCity".
class BackgroundMid : public Background {
 public:
  explicit BackgroundMid(kx::Vector start);
};

/// The ground strip along the bottom: touching it ends the game. It restarts the
/// title music when a game starts and again when it ends.
class Ground : public kx::Object {
 public:
  Ground();
  ~Ground() override;
  int eventHandler(const kx::Event *p_e) override;

 private:
  void hit(const kx::EventCollision *p_collision);

  kx::Music *p_music;  // not owned: the resource manager owns music
};

/// A target's speech bubble: one of nine lines in a cyan frame, travelling with its
/// target three rows above it.
class Dialogue : public kx::ViewObject {
 public:
  Dialogue();
  /// One of the nine lines, drawn with engineRand() % 9.
  static std::string randomLine();
};

/// A ground target: rolls left along the ground, scores when bombed or rammed and is
/// then replaced 85 columns further right, as it is when it rolls off the left edge.
class Target : public kx::Object {
 public:
  Target();
  explicit Target(kx::Vector start);
  /// Takes its speech bubble with it.
  ~Target() override;
  int eventHandler(const kx::Event *p_e) override;

  Dialogue *getDialogue() const { return p_dialogue; }

 private:
  void build(kx::Vector start);
  void hit(const kx::EventCollision *p_collision);
  void replace();

  Dialogue *p_dialogue;  // created and destroyed with the target
  bool destroyed;        // scored and replaced already
};
