// worldHash, declared with the replay in input/Replay.h: the hash reads the world's
// objects, which the input layer does not know. The engine's wiring hands it to the replay
// (Replay::setWorldHash).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/ObjectList.h"
#include "input/Replay.h"
#include "world/Object.h"
#include "world/ViewObject.h"
#include "world/WorldManager.h"

namespace kx {

namespace {

/// FNV-1a, 64 bits.
class Hasher {
 public:
  // The xor comes before the multiplication, as FNV-1a requires; the product wraps modulo 2^64.
  void bytes(const void *data, std::size_t size) {
    const auto *p = static_cast<const unsigned char *>(data);
    for (std::size_t i = 0; i < size; i++) {
      value ^= p[i];
      value *= 0x100000001b3ULL;
    }
  }
  // Feeds eight bytes, lowest first, whatever the machine's byte order: 258 goes in as 2, 1 and
  // six zeros.
  void number(std::int64_t n) {
    unsigned char b[8];
    for (int i = 0; i < 8; i++)
      b[i] = static_cast<unsigned char>(static_cast<std::uint64_t>(n) >> (8 * i));
    bytes(b, sizeof(b));
  }
  // Takes the exact bit pattern without rounding, so positions that differ only in the last bit
  // count as different.
  void real(float f) {
    if (f == 0) f = 0;  // -0 and 0 are the same position
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    number(bits);
  }
  // The length goes first to keep neighbouring texts apart: "ab" then "c" would otherwise feed the
  // same bytes as "a" then "bc".
  void text(const std::string &s) {
    number(static_cast<std::int64_t>(s.size()));
    bytes(s.data(), s.size());
  }
  std::uint64_t value = 0xcbf29ce484222325ULL;
};

}  // namespace

std::uint64_t worldHash() {
  std::vector<Object *> objects;
  const ObjectList all = WorldManager::getInstance().getAllObjects(true);
  objects.reserve(static_cast<std::size_t>(all.getCount()));
  for (int i = 0; i < all.getCount(); i++) objects.push_back(all[i]);
  // Sorting by id makes the result independent of the order in which the world lists its objects.
  std::sort(objects.begin(), objects.end(),
            [](const Object *a, const Object *b) { return a->getId() < b->getId(); });
  Hasher h;
  h.number(static_cast<std::int64_t>(objects.size()));
  for (const Object *p_o : objects) {
    h.text(p_o->getType());
    h.number(p_o->getId());
    h.real(p_o->getPosition().getX());
    h.real(p_o->getPosition().getY());
    h.real(p_o->getVelocity().getX());
    h.real(p_o->getVelocity().getY());
    h.number(p_o->getAltitude());
    h.number(p_o->getSolidness());
    h.number(p_o->getAnimation().getIndex());
    h.number(p_o->isActive() ? 1 : 0);
    const auto *p_view = dynamic_cast<const ViewObject *>(p_o);
    // Objects without a value feed 0, so each object contributes the same sequence of fields.
    // Adding or reordering fields changes the resulting hashes.
    h.number(p_view ? p_view->getValue() : 0);
  }
  return h.value;
}

}  // namespace kx
