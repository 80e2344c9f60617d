// libFuzzer target for the sprite file reader: every input is written to a file and
// loaded as a sprite by the resource manager of an engine started headless once per
// process. A loaded sprite must keep the frame rule (each frame exactly width x height
// characters, exactly the frames the header claimed) and must draw and animate safely.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzHarness.h"
#include "core/LogManager.h"
#include "graphics/Animation.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"

namespace {

void check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "sprite_fuzz: broken sprite: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kxfuzz::startEngine("sprite_fuzz");
  // The log is thrown away, but written at the highest level so every message is formatted.
  kx::LogManager::getInstance().setLogLevel(30);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string sprite_path = kxfuzz::inputFile(data, size, "input.txt");
  kx::ResourceManager &rm = kx::ResourceManager::getInstance();
  if (rm.loadSprite(sprite_path, "fuzz") == 0) {
    kx::Sprite *p_sprite = rm.getSprite("fuzz");
    check(p_sprite != nullptr, "loaded but not found");
    // A sprite loads only with every frame its header claims, and at least one.
    check(p_sprite->getFrameCount() == p_sprite->getMaxFrameCount(), "frame count");
    check(p_sprite->getFrameCount() > 0, "no frames");
    const long long cells = static_cast<long long>(p_sprite->getWidth()) *
                            static_cast<long long>(p_sprite->getHeight());
    for (int i = 0; i < p_sprite->getFrameCount(); i++) {
      const kx::Frame frame = p_sprite->getFrame(i);
      // A cell is one code point: the UTF-8 text may be longer.
      check(static_cast<long long>(frame.getCells().size()) == cells, "frame size");
      check(frame.getWidth() == p_sprite->getWidth(), "frame width");
      check(frame.getHeight() == p_sprite->getHeight(), "frame height");
    }
    kx::Animation animation;
    animation.setSprite(p_sprite);
    for (int i = 0; i < 2 * p_sprite->getFrameCount() + 2 && i < 64; i++) {
      animation.draw(kx::Vector(10, 10));
      check(animation.getIndex() >= 0 && animation.getIndex() < p_sprite->getFrameCount(),
            "animation index");
    }
  }
  // Start again empty, so the sprite limit never stops the reader.
  rm.shutDown();
  rm.startUp();
  return 0;
}
