// Feeds arbitrary bytes to Object::deserialize and ViewObject::deserialize of an object
// that lives in the world, with a sprite loaded, and runs a few frames of the world on it
// (steps, view events, updates and drawing), so that values a stream sets are used the way
// a game uses them. The first byte picks the reader (even: Object, odd: ViewObject).

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>

#include "FuzzHarness.h"
#include "core/Event.h"
#include "core/EventView.h"
#include "core/GameManager.h"
#include "graphics/ResourceManager.h"
#include "graphics/ViewObject.h"
#include "world/Object.h"
#include "world/WorldManager.h"

namespace {

void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  // A two-frame sprite labelled "s", for streams that name it in their animation.
  kxfuzz::startEngine("world_fuzz", {{"s.txt", "2\n3\n1\n2\ngreen\nabc\ndef\n"}});
  kx::ResourceManager::getInstance().loadSprite(kxfuzz::scratchPath("s.txt"), "s");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  startEngine();
  std::uint8_t selector = 0;
  std::stringstream stream;
  if (!kxfuzz::selectorAndStream(data, size, selector, stream)) return 0;
  kx::WorldManager &world = kx::WorldManager::getInstance();
  kx::Object *p_o;
  if (selector % 2 == 0)
    p_o = new kx::Object;
  else
    p_o = new kx::ViewObject;
  unsigned int mask = 0;
  p_o->deserialize(&stream, &mask);

  // A few frames: a step, view events that raise whatever value was read, a world update
  // and a draw, as the game loop does.
  const kx::ViewObject *p_view = dynamic_cast<const kx::ViewObject *>(p_o);
  const std::string tag = p_view ? p_view->getViewString() : std::string();
  for (int frame = 0; frame < 4; frame++) {
    const kx::EventStep step(frame);
    kx::GameManager::getInstance().onEvent(&step);
    const kx::EventView up(tag, frame % 2 ? INT_MAX : 1, true);
    world.onEvent(&up);
    const kx::EventView down(tag, frame % 2 ? INT_MIN : -1, true);
    world.onEvent(&down);
    world.update();
    world.draw();
  }
  std::stringstream out;
  p_o->serialize(&out, 0);

  // Whatever the stream did, the world is emptied for the next input.
  const kx::ObjectList all = world.getAllObjects(true);
  for (int i = 0; i < all.getCount(); i++) world.markForDelete(all[i]);
  world.update();
  return 0;
}
