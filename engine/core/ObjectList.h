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
  int remove(Object *p_o);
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
  int capacity;
  Object **p_item;

  void copyFrom(const ObjectList &other);
  bool grow();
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
