// Feeds arbitrary bytes to Object::deserialize and ViewObject::deserialize.
// The first byte picks the reader (even: Object, odd: ViewObject); the rest is the stream.

#include <cstdint>
#include <sstream>

#include "FuzzHarness.h"
#include "graphics/ViewObject.h"
#include "world/Object.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  kxfuzz::startEngine("object_fuzz");
  std::uint8_t selector = 0;
  std::stringstream stream;
  if (!kxfuzz::selectorAndStream(data, size, selector, stream)) return 0;
  kx::Object *p_o;
  if (selector % 2 == 0)
    p_o = new kx::Object;
  else
    p_o = new kx::ViewObject;
  unsigned int mask = 0;
  p_o->deserialize(&stream, &mask);
  // What was read must serialise again.
  std::stringstream out;
  p_o->serialize(&out, 0);
  delete p_o;
  return 0;
}
