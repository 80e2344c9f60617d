/*
 * Builds bytes by shifting, lowest byte first, so the result does not depend on the byte order of
 * the machine. Signed numbers and floats go through u32(), string lengths through u64().
 */
#include "support/le_bytes.h"

#include <cstring>

namespace kxtest {

std::string u32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string i32(int v) {
  return u32(static_cast<std::uint32_t>(v));
}

std::string u64(std::uint64_t v) {
  std::string s;
  for (int i = 0; i < 8; i++) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

std::string f32(float f) {
  std::uint32_t bits;
  static_assert(sizeof(bits) == sizeof(f), "float is 32 bits");
  // Copies the bit pattern, not the numeric value: 1.5 becomes 0x3FC00000.
  std::memcpy(&bits, &f, sizeof(bits));
  return u32(bits);
}

std::string b8(bool b) {
  return std::string(1, b ? '\x01' : '\x00');
}

std::string str(const std::string &s) {
  return u64(s.size()) + s;
}

std::string vec(float x, float y) {
  return f32(x) + f32(y);
}

}  // namespace kxtest
