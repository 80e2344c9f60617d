#pragma once
/// \file
/// Skyraid's tuning in one table: speeds (cells per step), slowdowns (steps between two
/// actions, see the countdowns in the classes), scores and health. The recorded replays'
/// hashes follow every value here: a change shows in the replay tests, whose recordings
/// are then made again.

namespace tuning {

// --- The player's ship -----------------------------------------------------
/// Hits the ship takes before it is lost; the Health display starts at it.
constexpr int HERO_HEALTH = 5;
/// Steps between two moves along the same axis while a key is held.
constexpr int HERO_MOVE_SLOWDOWN = 1;
/// Steps after a hit during which the ship takes no other.
constexpr int HERO_HIT_SLOWDOWN = 3;
/// Steps between two bullets.
constexpr int HERO_FIRE_SLOWDOWN = 15;
/// Steps between two bombs.
constexpr int HERO_BOMB_SLOWDOWN = 25;
/// A bullet's speed, toward the reticle.
constexpr float BULLET_SPEED = 1.0f;
/// A bomb's velocity when dropped, and what each step adds to its downward speed.
constexpr float BOMB_START_X_SPEED = -0.3f;
constexpr float BOMB_START_Y_SPEED = 0.2f;
constexpr float BOMB_GRAVITY = 0.1f;

// --- Enemy saucers ---------------------------------------------------------
/// Saucers in the sky at once: each one shot down is replaced.
constexpr int ENEMY_COUNT = 15;
/// A saucer's speed, leftwards.
constexpr float ENEMY_SPEED = 0.25f;
/// Steps between two shots of a saucer.
constexpr int ENEMY_FIRE_SLOWDOWN = 200;
/// Steps between two jumps up or down: at least the first, plus 0 to the spread - 1,
/// drawn once per saucer.
constexpr int ENEMY_JITTER_SLOWDOWN = 200;
constexpr int ENEMY_JITTER_SPREAD = 101;
/// An enemy bullet's speed, toward the ship.
constexpr float ENEMY_BULLET_SPEED = 0.7f;

// --- Scenery ---------------------------------------------------------------
/// A ground target's speed, and its speech bubble's, leftwards.
constexpr float TARGET_SPEED = 0.4f;
/// The background layers' speeds, leftwards.
constexpr float CLOUD_SPEED = 0.15f;
constexpr float MOUNTAIN_SPEED = 0.12f;
constexpr float CITY_SPEED = 0.21f;

// --- Scores ----------------------------------------------------------------
/// Steps for each point earned by staying alive.
constexpr int POINTS_STEPS_PER_POINT = 30;
/// A saucer gone (shot down, or the game over).
constexpr int POINTS_ENEMY = 10;
/// A ground target bombed, or rammed by the ship.
constexpr int POINTS_TARGET = 50;
/// An enemy bullet that hits the ship.
constexpr int POINTS_HIT_BY_ENEMY = -20;

// --- Health ----------------------------------------------------------------
/// The Health display's change for each hit the ship takes.
constexpr int HEALTH_PER_HIT = -1;
/// The Health display's change when the ship rams a ground target (besides the hit).
constexpr int HEALTH_TARGET_RAMMED = -1;
/// The Health display's change when the ship crashes into the ground.
constexpr int HEALTH_GROUND_CRASH = -5;
/// The screen's shake when the ship is lost: cells across, cells down, steps.
constexpr int SHAKE_X = 20;
constexpr int SHAKE_Y = 20;
constexpr int SHAKE_STEPS = 10;

}  // namespace tuning
