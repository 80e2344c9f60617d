/*
 * Keeps a bucket grid over the world so that a view can collect the objects near it without
 * scanning everything. Boxes and views go through the same clamped mapping to a span of buckets,
 * so whatever overlaps shares a bucket, even outside the boundary. Nothing records where an object
 * was filed: removal works the span out again from its box and position, so both must still be as
 * they were at filing. Until the grid is started, filing and gathering do nothing.
 */
#include "world/DrawIndex.h"

#include <algorithm>
#include <cmath>

#include "world/Object.h"

namespace kx {

namespace {

// A bucket is at least this many cells; a large boundary gets larger buckets so that
// there are never more than MAX_SIDE of them a side.
const float MIN_BUCKET_WIDTH = 32;
const float MIN_BUCKET_HEIGHT = 16;
const int MAX_SIDE = 256;
// An object covering more buckets than this is kept in the list of wide objects.
const int MAX_BUCKETS_PER_OBJECT = 16;

// floor(v / size) within [0, limit - 1]; NaN and far-away values land on an edge.
int bucketIndex(float v, float size, int limit) {
  const float q = std::floor(v / size);
  // The negated test also catches NaN, and both limits are checked as floats because casting an
  // out-of-range float to int is undefined.
  if (!(q >= 0.0f)) return 0;
  if (q >= static_cast<float>(limit - 1)) return limit - 1;
  return static_cast<int>(q);
}

// Appends to a bucket, growing it by half rather than doubling it (see the grid's cells).
void append(std::vector<Object *> &bucket, Object *p_o) {
  // The + 1 gets small buckets growing: the sizes asked for run 1, 2, 4, 7, 11.
  if (bucket.size() == bucket.capacity()) bucket.reserve(bucket.size() + bucket.size() / 2 + 1);
  bucket.push_back(p_o);
}

}  // namespace

void DrawIndex::start(const Box &boundary) {
  auto side = [](float extent, float min_size, int *p_count, float *p_size) {
    float size = min_size;
    // For example, a width of 10000 exceeds 32 * 256 = 8192, so buckets become ceil(39.06) = 40
    // wide and 250 columns cover it.
    if (std::isfinite(extent) && extent > size * MAX_SIDE) size = std::ceil(extent / MAX_SIDE);
    float count = std::isfinite(extent) ? std::ceil(extent / size) : 1.0f;
    if (!(count >= 1.0f)) count = 1.0f;
    if (count > MAX_SIDE) count = MAX_SIDE;
    *p_count = static_cast<int>(count);
    *p_size = size;
  };
  side(boundary.getHorizontal(), MIN_BUCKET_WIDTH, &columns, &bucket_width);
  side(boundary.getVertical(), MIN_BUCKET_HEIGHT, &rows, &bucket_height);
  buckets.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), {});
  wide_objects.clear();
  view_objects.clear();
  started = true;
}

void DrawIndex::stop() {
  // Swapping with an empty vector releases the memory, which clearing would keep.
  std::vector<std::vector<Object *>>().swap(buckets);
  wide_objects.clear();
  view_objects.clear();
  columns = rows = 0;
  started = false;
}

void DrawIndex::clear() {
  for (std::vector<Object *> &list : buckets) list.clear();
  wide_objects.clear();
  view_objects.clear();
}

DrawIndex::Span DrawIndex::spanOf(const Box &box) const {
  const Vector corner = box.getCorner();
  Span s{};
  s.c0 = bucketIndex(corner.getX(), bucket_width, columns);
  s.r0 = bucketIndex(corner.getY(), bucket_height, rows);
  s.c1 = bucketIndex(corner.getX() + box.getHorizontal(), bucket_width, columns);
  s.r1 = bucketIndex(corner.getY() + box.getVertical(), bucket_height, rows);
  if (s.c1 < s.c0) s.c1 = s.c0;  // a negative extent
  if (s.r1 < s.r0) s.r1 = s.r0;
  // A span of 4 by 4 buckets is still filed in each of them; 5 by 4 makes the object wide.
  s.wide = (s.c1 - s.c0 + 1) * (s.r1 - s.r0 + 1) > MAX_BUCKETS_PER_OBJECT;
  return s;
}

DrawIndex::Span DrawIndex::spanAt(const Object *p_o, Vector where) const {
  Box box = p_o->getBox();
  box.setCorner(box.getCorner() + where);
  return spanOf(box);
}

// Fills the gap with the last entry, so nothing is shifted but order is lost. An absent object is
// ignored.
void DrawIndex::erase(std::vector<Object *> &list, const Object *p_o) {
  const auto it = std::find(list.begin(), list.end(), p_o);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

void DrawIndex::add(Object *p_o, const Span &span) {
  if (span.wide) {
    wide_objects.push_back(p_o);
    return;
  }
  for (int row = span.r0; row <= span.r1; row++)
    for (int col = span.c0; col <= span.c1; col++) append(bucket(col, row), p_o);
}

void DrawIndex::take(Object *p_o, const Span &span) {
  if (span.wide) {
    erase(wide_objects, p_o);
    return;
  }
  for (int row = span.r0; row <= span.r1; row++)
    for (int col = span.c0; col <= span.c1; col++) erase(bucket(col, row), p_o);
}

void DrawIndex::insert(Object *p_o) {
  if (!started) return;
  if (p_o->view_kind == 1)
    view_objects.push_back(p_o);
  else
    add(p_o, spanAt(p_o, p_o->getPosition()));
}

void DrawIndex::remove(Object *p_o) {
  if (!started) return;
  if (p_o->view_kind == 1)
    erase(view_objects, p_o);
  else
    take(p_o, spanAt(p_o, p_o->getPosition()));
}

// Must run before the object's position changes, since the old span is read from it. A move within
// the same span costs no list work.
void DrawIndex::move(Object *p_o, Vector where) {
  if (!started || p_o->view_kind == 1) return;
  const Span from = spanAt(p_o, p_o->getPosition());
  const Span to = spanAt(p_o, where);
  if (from == to) return;
  take(p_o, from);
  add(p_o, to);
}

// The old span comes from the box and position, not from view_kind. Later removal does go by
// view_kind, so it must be 1 by then.
void DrawIndex::becomeViewObject(Object *p_o, bool in_buckets) {
  if (!started) return;
  if (in_buckets) take(p_o, spanAt(p_o, p_o->getPosition()));
  view_objects.push_back(p_o);
}

// Adds to `out` without emptying it. An object filed in several of the view's buckets is appended
// once for each.
void DrawIndex::gather(const Box &view, std::vector<Object *> &out) const {
  if (!started) return;
  const Span s = spanOf(view);
  for (int row = s.r0; row <= s.r1; row++)
    for (int col = s.c0; col <= s.c1; col++) {
      const std::vector<Object *> &list =
          buckets[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                  static_cast<std::size_t>(col)];
      out.insert(out.end(), list.begin(), list.end());
    }
  out.insert(out.end(), wide_objects.begin(), wide_objects.end());
  out.insert(out.end(), view_objects.begin(), view_objects.end());
}

}  // namespace kx
