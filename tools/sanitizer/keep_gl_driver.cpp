// Linked into every program of the sanitizer build, and only there.
//
// Mesa's software GL driver is loaded when a window opens and unloaded again at exit,
// before the leak check runs. The leak checker can then no longer name the library that
// the driver's own small allocations came from, so the suppressions for system libraries
// cannot match them. Loading the driver once more, never to be unloaded, keeps it mapped
// to the end.

#include <dlfcn.h>

namespace {

bool keepGlDriverMapped() {
  const char *const candidates[] = {
      "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
      "/usr/lib/aarch64-linux-gnu/dri/swrast_dri.so",
      "/usr/lib/dri/swrast_dri.so",
  };
  for (const char *path : candidates)
    if (dlopen(path, RTLD_NOW | RTLD_NODELETE)) return true;
  return false;
}

const bool gl_driver_kept = keepGlDriverMapped();

}  // namespace
