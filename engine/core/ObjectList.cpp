/*
 * Stores object pointers in one malloc'd block, with `count` slots used out of `capacity`.
 * Insertion grows the block when it is full, removal closes the gap to keep the order, and copies
 * get a block of their own. The iterator holds only an index and checks it against the list's
 * current count.
 */
#include "core/ObjectList.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace kx {

namespace {

/// Bytes taken by n slots of the list's array of object pointers.
std::size_t slotBytes(int n) {
  // The slots are pointers, so sizeof of a pointer is meant here.
  // NOLINTNEXTLINE(bugprone-sizeof-expression)
  return sizeof(Object *) * static_cast<std::size_t>(n);
}

}  // namespace

ObjectList::ObjectList() : count(0), capacity(0), p_item(nullptr) {
  p_item = static_cast<Object **>(std::malloc(slotBytes(1)));
  // If the allocation fails, capacity stays 0 and the first `insert` tries again through `grow`.
  if (p_item) capacity = 1;
}

ObjectList::ObjectList(const ObjectList &other) : count(0), capacity(0), p_item(nullptr) {
  copyFrom(other);
}

ObjectList &ObjectList::operator=(const ObjectList &other) {
  if (this == &other) return *this;
  std::free(p_item);
  p_item = nullptr;
  count = capacity = 0;
  copyFrom(other);
  return *this;
}

ObjectList::~ObjectList() {
  std::free(p_item);
}

// Expects the fields to be cleared already, so a failed allocation leaves a valid empty list.
void ObjectList::copyFrom(const ObjectList &other) {
  if (other.capacity <= 0) return;
  p_item = static_cast<Object **>(std::malloc(slotBytes(other.capacity)));
  if (!p_item) return;
  if (other.count > 0) std::memcpy(p_item, other.p_item, slotBytes(other.count));
  count = other.count;
  capacity = other.capacity;
}

bool ObjectList::grow() {
  int new_capacity = capacity > 0 ? capacity * 2 : 1;
  // Capacity goes 1, 2, 4, 8. `realloc` accepts a null block, and on failure the old one stays
  // valid, so `p_item` changes only after the check.
  void *p = std::realloc(p_item, slotBytes(new_capacity));
  if (!p) return false;
  p_item = static_cast<Object **>(p);
  capacity = new_capacity;
  return true;
}

int ObjectList::insert(Object *p_o) {
  if (!p_o) return -1;
  if (count == capacity && !grow()) return -1;
  p_item[count++] = p_o;
  return 0;
}

int ObjectList::remove(Object *p_o) {
  for (int i = 0; i < count; i++) {
    if (p_item[i] == p_o) {
      // The ranges overlap, hence `memmove`: removing slot 1 of 5 moves 3 pointers down.
      std::memmove(p_item + i, p_item + i + 1, slotBytes(count - i - 1));
      count--;
      return 0;
    }
  }
  return -1;
}

void ObjectList::clear() {
  count = 0;
}

Object *ObjectList::operator[](int i) const {
  if (i < 0 || i >= count) throw std::out_of_range("Invalid index!");
  return p_item[i];
}

ObjectList ObjectList::operator+(const ObjectList &other) const {
  ObjectList sum(*this);
  for (int i = 0; i < other.count; i++)
    if (other.p_item[i]) sum.insert(other.p_item[i]);
  return sum;
}

ObjectListIterator::ObjectListIterator(const ObjectList *p_l) : p_list(p_l), index(0) {}

void ObjectListIterator::next() {
  if (index < p_list->getCount()) index++;
}

bool ObjectListIterator::isDone() const {
  return index >= p_list->getCount();
}

Object *ObjectListIterator::currentObject() const {
  if (index < 0 || index >= p_list->getCount()) return nullptr;
  return (*p_list)[index];
}

}  // namespace kx
