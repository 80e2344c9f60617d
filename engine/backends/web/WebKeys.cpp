#include "backends/web/WebKeys.h"

namespace kx {

namespace {

const KeyInfo UNKNOWN = {
    Keyboard::UNDEFINED_KEY, nullptr, "Unknown", {nullptr}, nullptr, {nullptr}, 0, false, ""};

}  // namespace

const KeyInfo &webKey(const char *code) {
  const KeyInfo *p_info = keyOfBrowserCode(code);
  return p_info ? *p_info : UNKNOWN;
}

}  // namespace kx
