#pragma once
/// \file
/// DrawIndex: the scene graph's index of visible objects by place, for drawing a view.

#include <cstdint>
#include <vector>

#include "core/Box.h"
#include "core/Vector.h"

namespace kx {

class Object;

/// Files the objects of the scene graph's visible lists that the collision grid does not
/// hold (those that are not solid) by where their boxes lie, in buckets of cells larger
/// than the grid's, so that drawing a view reads what lies near it and not the whole
/// world: the grid answers for the solid ones. Objects that cover many buckets are kept
/// in one list of their own, and view objects (drawn wherever the view is) in another.
/// Buckets hold no order: the scene graph numbers each visible object as it joins its
/// list, and drawing sorts what it gathers by that number.
class DrawIndex {
 public:
  /// Lays out the buckets over the boundary and empties the index.
  void start(const Box &boundary);
  /// Frees the buckets.
  void stop();
  bool isStarted() const { return started; }
  /// Empties the index; the buckets stay laid out.
  void clear();

  /// Files the object at its box and position as they stand.
  void insert(Object *p_o);
  /// Takes out the object, filed at its box and position as they stand.
  void remove(Object *p_o);
  /// Refiles the object from its position as it stands to `where`.
  void move(Object *p_o, Vector where);
  /// Files the object with the view objects, taking it out of the buckets when it was
  /// filed there.
  void becomeViewObject(Object *p_o, bool in_buckets);

  /// Appends every filed object that may lie in `view` (its buckets meet the view's), the
  /// objects of many buckets and the view objects. An object may be appended twice.
  void gather(const Box &view, std::vector<Object *> &out) const;

 private:
  struct Span {
    int c0, r0, c1, r1;
    bool wide;
    bool operator==(const Span &o) const {
      return c0 == o.c0 && r0 == o.r0 && c1 == o.c1 && r1 == o.r1 && wide == o.wide;
    }
  };
  Span spanOf(const Box &box) const;
  Span spanAt(const Object *p_o, Vector where) const;
  void add(Object *p_o, const Span &span);
  void take(Object *p_o, const Span &span);
  std::vector<Object *> &bucket(int col, int row) {
    return buckets[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                   static_cast<std::size_t>(col)];
  }
  static void erase(std::vector<Object *> &list, const Object *p_o);

  bool started = false;
  int columns = 0;
  int rows = 0;
  float bucket_width = 1;
  float bucket_height = 1;
  std::vector<std::vector<Object *>> buckets;  // row-major
  std::vector<Object *> wide_objects;
  std::vector<Object *> view_objects;
};

}  // namespace kx
