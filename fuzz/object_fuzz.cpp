// Feeds arbitrary bytes to Object::deserialize and ViewObject::deserialize.
// The first byte picks the reader (even: Object, odd: ViewObject); the rest is the stream.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "core/GameManager.h"
#include "graphics/ViewObject.h"
#include "world/Object.h"

namespace {

void startEngine() {
  static bool started = false;
  if (started) return;
  started = true;
  char dir[] = "/tmp/kestrix-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) std::perror("fuzz directory");
  std::FILE *f = std::fopen("kx-config.txt", "w");
  if (f) {
    std::fputs("headless:true,networking:false,\n", f);
    std::fclose(f);
  }
  setenv("KESTRIX_LOG", "/dev/null", 1);
  unsetenv("KESTRIX_CONFIG");
  kx::GameManager::getInstance().startUp();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  startEngine();
  if (size == 0) return 0;
  std::stringstream stream(std::string(reinterpret_cast<const char *>(data + 1), size - 1));
  kx::Object *p_o;
  if (data[0] % 2 == 0)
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
