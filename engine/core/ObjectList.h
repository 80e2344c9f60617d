#pragma once
/// \file
/// ObjectList: the engine's list of non-owning Object references.

namespace kx {

class Object;

/// A growable array of Object references, kept in insertion order.
/// The list never owns its objects: destroying or clearing it leaves them alive.
/// Storage starts at one slot and doubles when full; `clear` keeps it for reuse.
class ObjectList {
 public:
  ObjectList();
  ObjectList(const ObjectList &other);
  ObjectList &operator=(const ObjectList &other);
  ~ObjectList();

  /// Appends the object (duplicates allowed). Returns 0, or -1 for null or when the list cannot
  /// grow.
  int insert(Object *p_o);
  /// Removes the first occurrence of the object. Returns 0, or -1 when it is not in the list.
  /// The others keep their order; removing near either end is quick.
  int remove(Object *p_o);
  /// Removes an object that the list holds at most once. Returns 0, or -1 when it is not
  /// in the list. The list is searched from both ends at once, so an object near either
  /// end (the one inserted last, or first) leaves at once; the others keep their order.
  int removeOnce(Object *p_o);
  /// Empties the list; the storage stays allocated.
  void clear();
  int getCount() const { return count; }
  int getCapacity() const { return capacity; }
  bool isEmpty() const { return count == 0; }
  /// The reference in slot i. Throws std::out_of_range("Invalid index!") outside 0..count-1.
  Object *operator[](int i) const;
  /// A new list: this list followed by every non-null reference of `other`.
  ObjectList operator+(const ObjectList &other) const;

 private:
  int count;
  int capacity;  // always a power of two (or 0)
  Object **p_item;
  // The slots form a ring: slot i of the list is p_item[(head + i) % capacity], so that
  // the first reference leaves as quickly as the last.
  int head;

  /// The reference in slot i, 0 <= i < count, without the range check.
  Object *at(int i) const { return p_item[(head + i) & (capacity - 1)]; }
  void copyFrom(const ObjectList &other);
  bool grow();
  /// Removes slot i, moving the shorter side of the list by one.
  void eraseAt(int i);
};

/// Walks an ObjectList live: it reads the list's count at every step, so
/// references appended during a walk are visited. The list must outlive the iterator.
class ObjectListIterator {
 public:
  explicit ObjectListIterator(const ObjectList *p_list);
  void first() { index = 0; }
  void next();
  bool isDone() const;
  /// The current reference, or null when the walk is done.
  Object *currentObject() const;

 private:
  const ObjectList *p_list;
  int index;
};

}  // namespace kx
