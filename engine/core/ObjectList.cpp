/*
 * Stores object pointers in a ring, so that removal near either end moves few of them. List
 * position i maps to a physical slot by adding head and masking with capacity - 1, which works
 * only while the capacity is a power of two. Inserting grows the ring when it is full, and both
 * growing and copying lay the references out again from slot 0. The iterator holds just an index
 * and asks the list for its count each time.
 */
#include "core/ObjectList.h"

#include <algorithm>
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

// If this allocation fails the capacity stays 0, and the first insert tries again through grow.
ObjectList::ObjectList() : count(0), capacity(0), p_item(nullptr), head(0) {
  p_item = static_cast<Object **>(std::malloc(slotBytes(1)));
  if (p_item) capacity = 1;
}

ObjectList::ObjectList(const ObjectList &other) : count(0), capacity(0), p_item(nullptr), head(0) {
  copyFrom(other);
}

ObjectList &ObjectList::operator=(const ObjectList &other) {
  if (this == &other) return *this;
  std::free(p_item);
  p_item = nullptr;
  count = capacity = head = 0;
  copyFrom(other);
  return *this;
}

ObjectList::~ObjectList() {
  std::free(p_item);
}

// Expects an empty target that owns no storage, as both callers arrange. If the allocation fails
// the target stays a valid empty list.
void ObjectList::copyFrom(const ObjectList &other) {
  if (other.capacity <= 0) return;
  p_item = static_cast<Object **>(std::malloc(slotBytes(other.capacity)));
  if (!p_item) return;
  // The copy starts at slot 0: the part up to the end of the ring, then the rest.
  const int first = std::min(other.count, other.capacity - other.head);
  // With capacity 4, head 3 and count 3, first is 1: slot 3 goes to slot 0, then slots 0 and 1
  // follow into 1 and 2.
  if (first > 0) std::memcpy(p_item, other.p_item + other.head, slotBytes(first));
  if (other.count > first)
    std::memcpy(p_item + first, other.p_item, slotBytes(other.count - first));
  count = other.count;
  capacity = other.capacity;
  head = 0;
}

bool ObjectList::grow() {
  const int new_capacity = capacity > 0 ? capacity * 2 : 1;
  // realloc keeps each pointer at its physical slot, which is right only when the list starts at
  // slot 0 or holds nothing. Otherwise the two parts must be joined in order in a new block.
  if (head == 0 || count == 0) {
    void *p = std::realloc(p_item, slotBytes(new_capacity));
    if (!p) return false;
    p_item = static_cast<Object **>(p);
  } else {
    auto *p_new = static_cast<Object **>(std::malloc(slotBytes(new_capacity)));
    if (!p_new) return false;
    const int first = std::min(count, capacity - head);
    std::memcpy(p_new, p_item + head, slotBytes(first));
    if (count > first) std::memcpy(p_new + first, p_item, slotBytes(count - first));
    // The old block is released only after the copy, so a failed allocation leaves the list as it
    // was.
    std::free(p_item);
    p_item = p_new;
  }
  head = 0;
  capacity = new_capacity;
  return true;
}

int ObjectList::insert(Object *p_o) {
  if (!p_o) return -1;
  if (count == capacity && !grow()) return -1;
  p_item[(head + count) & (capacity - 1)] = p_o;
  count++;
  return 0;
}

// Needs 0 <= i < count. With five references, erasing position 1 moves one reference up and
// advances head, while erasing position 3 moves one down and leaves head alone.
void ObjectList::eraseAt(int i) {
  const int mask = capacity - 1;
  if (i < count / 2) {
    // The references before it move up by one; the list then starts one slot later.
    for (int j = i; j > 0; j--) p_item[(head + j) & mask] = p_item[(head + j - 1) & mask];
    head = (head + 1) & mask;
  } else {
    for (int j = i; j < count - 1; j++) p_item[(head + j) & mask] = p_item[(head + j + 1) & mask];
  }
  count--;
  if (count == 0) head = 0;
}

int ObjectList::remove(Object *p_o) {
  for (int i = 0; i < count; i++) {
    if (at(i) == p_o) {
      eraseAt(i);
      return 0;
    }
  }
  return -1;
}

int ObjectList::removeOnce(Object *p_o) {
  // The two indexes meet in the middle, so each position is checked. The back is tested first, so
  // with duplicates this may take a later one than remove would.
  for (int front = 0, back = count - 1; front <= back; front++, back--) {
    if (at(back) == p_o) {
      eraseAt(back);
      return 0;
    }
    if (at(front) == p_o) {
      eraseAt(front);
      return 0;
    }
  }
  return -1;
}

void ObjectList::clear() {
  count = 0;
  head = 0;
}

Object *ObjectList::operator[](int i) const {
  if (i < 0 || i >= count) throw std::out_of_range("Invalid index!");
  return at(i);
}

ObjectList ObjectList::operator+(const ObjectList &other) const {
  ObjectList sum(*this);
  for (int i = 0; i < other.count; i++)
    if (other.at(i)) sum.insert(other.at(i));
  return sum;
}

ObjectListIterator::ObjectListIterator(const ObjectList *p_l) : p_list(p_l), index(0) {}

// Stops at the count, so a reference appended after the walk ended makes isDone false again and
// becomes the current one.
void ObjectListIterator::next() {
  if (index < p_list->getCount()) index++;
}

bool ObjectListIterator::isDone() const {
  return index >= p_list->getCount();
}

Object *ObjectListIterator::currentObject() const {
  // Tested here because the list's operator[] would throw for a finished walk.
  if (index < 0 || index >= p_list->getCount()) return nullptr;
  return (*p_list)[index];
}

}  // namespace kx
