/*
 * Turns numbers, booleans and strings into bytes on a string stream and back, in an order that
 * does not depend on the machine. Integers and floats all pass through writeLittle and readLittle,
 * signed and float values as their 32-bit patterns. The stream's state carries failure: once a
 * read runs short, later reads fail too and leave their targets alone, so a caller can read
 * several fields and check once. No tags are stored, so reads must follow the order and widths of
 * the writes.
 */
#include "core/internal/SerializeBytes.h"

#include <cstring>

namespace kx {
namespace bytes {

namespace {

// size may be at most 8, the length of buf. 0x01020304 in 4 bytes goes out as 04 03 02 01.
void writeLittle(std::stringstream *p_ss, std::uint64_t value, int size) {
  char buf[8];
  for (int i = 0; i < size; i++) buf[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  p_ss->write(buf, size);
}

bool readLittle(std::stringstream *p_ss, std::uint64_t &value, int size) {
  unsigned char buf[8];
  p_ss->read(reinterpret_cast<char *>(buf), size);
  // read() has already set the fail bit when it comes up short, so the void readers need not
  // report anything.
  if (p_ss->gcount() != size) return false;
  value = 0;
  for (int i = 0; i < size; i++) value |= static_cast<std::uint64_t>(buf[i]) << (8 * i);
  return true;
}

}  // namespace

void writeU32(std::stringstream *p_ss, std::uint32_t value) {
  writeLittle(p_ss, value, 4);
}
void writeU64(std::stringstream *p_ss, std::uint64_t value) {
  writeLittle(p_ss, value, 8);
}
void writeInt(std::stringstream *p_ss, int value) {
  writeU32(p_ss, static_cast<std::uint32_t>(value));
}

void writeFloat(std::stringstream *p_ss, float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof(bits));
  writeU32(p_ss, bits);
}

void writeBool(std::stringstream *p_ss, bool value) {
  p_ss->put(value ? 1 : 0);
}

void writeString(std::stringstream *p_ss, const std::string &value) {
  writeU64(p_ss, value.size());
  p_ss->write(value.data(), static_cast<std::streamsize>(value.size()));
}

void readU32(std::stringstream *p_ss, std::uint32_t &value) {
  std::uint64_t v;
  if (readLittle(p_ss, v, 4)) value = static_cast<std::uint32_t>(v);
}

void readU64(std::stringstream *p_ss, std::uint64_t &value) {
  std::uint64_t v;
  if (readLittle(p_ss, v, 8)) value = v;
}

void readInt(std::stringstream *p_ss, int &value) {
  std::uint64_t v;
  if (readLittle(p_ss, v, 4)) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    std::int32_t s;
    std::memcpy(&s, &u, sizeof(s));
    value = s;
  }
}

void readFloat(std::stringstream *p_ss, float &value) {
  std::uint64_t v;
  if (readLittle(p_ss, v, 4)) {
    const std::uint32_t u = static_cast<std::uint32_t>(v);
    std::memcpy(&value, &u, sizeof(value));
  }
}

void readBool(std::stringstream *p_ss, bool &value) {
  char c;
  if (p_ss->get(c)) value = c != 0;
}

std::uint64_t remaining(std::stringstream *p_ss) {
  if (!p_ss->good()) return 0;
  const std::streampos here = p_ss->tellg();
  if (here == std::streampos(-1)) return 0;
  // Measures by seeking to the end, then goes back so that the next read is unaffected.
  p_ss->seekg(0, std::ios::end);
  const std::streampos end = p_ss->tellg();
  p_ss->seekg(here);
  if (end == std::streampos(-1) || end < here) return 0;
  return static_cast<std::uint64_t>(end - here);
}

bool readLength(std::stringstream *p_ss, std::uint64_t &length, std::uint64_t unit) {
  std::uint64_t v;
  if (!readLittle(p_ss, v, 8)) return false;
  const std::uint64_t left = remaining(p_ss);
  if (unit == 0) unit = 1;
  // Dividing avoids the overflow that v * unit could have: with 20 bytes left and a unit of 8, 2
  // passes and 3 fails.
  if (v > left / unit) {
    p_ss->setstate(std::ios::failbit);
    return false;
  }
  length = v;
  return true;
}

bool readChars(std::stringstream *p_ss, std::uint64_t length, std::string &value) {
  // Filled apart from value, which a short read must leave unchanged.
  std::string buf(static_cast<std::size_t>(length), '\0');
  p_ss->read(&buf[0], static_cast<std::streamsize>(length));
  if (static_cast<std::uint64_t>(p_ss->gcount()) != length) return false;
  value.swap(buf);
  return true;
}

bool readString(std::stringstream *p_ss, std::string &value) {
  std::uint64_t length = 0;
  if (!readLength(p_ss, length)) return false;
  return readChars(p_ss, length, value);
}

}  // namespace bytes
}  // namespace kx
