// libFuzzer target for the sprite file reader: every input is written to a file and
// loaded as a sprite by the resource manager of an engine started headless once per
// process. A loaded sprite must keep the frame rule (each frame exactly width x height
// characters, exactly the frames the header claimed) and must draw and animate safely.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/GameManager.h"
#include "core/LogManager.h"
#include "graphics/Animation.h"
#include "graphics/ResourceManager.h"
#include "graphics/Sprite.h"

namespace {

std::string work_dir;
std::string sprite_path;

void removeWorkDir() {
  if (work_dir.empty()) return;
  std::remove(sprite_path.c_str());
  std::remove((work_dir + "/kx-config.txt").c_str());
  rmdir(work_dir.c_str());
}

void check(bool condition, const char *what) {
  if (condition) return;
  std::fprintf(stderr, "sprite_fuzz: broken sprite: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  char name[] = "/tmp/kestrix-fuzz-XXXXXX";
  if (!mkdtemp(name)) return 0;
  work_dir = name;
  sprite_path = work_dir + "/input.txt";
  if (chdir(work_dir.c_str()) != 0) return 0;
  std::ofstream(work_dir + "/kx-config.txt") << "headless:true,";
  // The log is thrown away, but written at the highest level so every message is formatted.
  setenv("KESTRIX_LOG", "/dev/null", 1);
  unsetenv("KESTRIX_CONFIG");
  if (kx::GameManager::getInstance().startUp() != 0) {
    std::fprintf(stderr, "sprite_fuzz: the engine did not start\n");
    std::abort();
  }
  kx::LogManager::getInstance().setLogLevel(30);
  std::atexit(removeWorkDir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  {
    std::ofstream out(sprite_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }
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
      check(static_cast<long long>(frame.getString().size()) == cells, "frame size");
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
