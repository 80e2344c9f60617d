// ObjectList and its iterator: growth, order, duplicates, bounds and live iteration.

#include "core/ObjectList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The list only stores and compares addresses: these are never dereferenced.
kx::Object *fake(int i) {
  // The base keeps the addresses away from null, which insert() refuses, and the spacing makes
  // each index distinct: fake(1) is 0x1010, fake(2) is 0x1020.
  return reinterpret_cast<kx::Object *>(static_cast<std::uintptr_t>(0x1000 + 16 * i));
}

// Reads through getCount() and the checked index operator, so a wrong count shows up as an
// exception or a wrong vector.
std::vector<kx::Object *> contents(const kx::ObjectList &list) {
  std::vector<kx::Object *> out;
  for (int i = 0; i < list.getCount(); i++) out.push_back(list[i]);
  return out;
}

// The first insert fits the initial slot. The second grows the list to 2, the third to 4, the
// fourth fits, and the fifth grows it to 8.
TEST(ObjectList, GrowsByDoublingFromOneSlot) {
  kx::ObjectList list;
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_TRUE(list.isEmpty());
  std::vector<int> capacities{list.getCapacity()};
  for (int i = 0; i < 5; i++) {
    ASSERT_EQ(list.insert(fake(i)), 0);
    capacities.push_back(list.getCapacity());
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 1, 2, 4, 4, 8}));
  list.clear();
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(list.getCapacity(), 8) << "clear keeps the storage";
}

TEST(ObjectList, RefusesNull) {
  kx::ObjectList list;
  list.insert(fake(1));
  EXPECT_EQ(list.insert(nullptr), -1);
  EXPECT_EQ(list.getCount(), 1);
}

// From 1, 2, 3, 2, 4 the first removal takes the earlier 2 and closes the gap, leaving 1, 3, 2, 4.
// A second call is needed for the other one, and a third finds none and returns -1.
TEST(ObjectList, RemoveKeepsOrderAndTakesOneOccurrence) {
  kx::ObjectList list;
  for (int i : {1, 2, 3, 2, 4}) list.insert(fake(i));
  EXPECT_EQ(list.remove(fake(9)), -1);
  EXPECT_EQ(list.remove(fake(2)), 0);
  EXPECT_EQ(contents(list), (std::vector<kx::Object *>{fake(1), fake(3), fake(2), fake(4)}));
  EXPECT_EQ(list.remove(fake(2)), 0);
  EXPECT_EQ(contents(list), (std::vector<kx::Object *>{fake(1), fake(3), fake(4)}));
  EXPECT_EQ(list.remove(fake(2)), -1);
  kx::ObjectList empty;
  EXPECT_EQ(empty.remove(fake(1)), -1);
}

TEST(ObjectList, IndexOutsideTheListThrows) {
  kx::ObjectList list;
  list.insert(fake(1));
  // With one element only index 0 is valid: -1 lies below the range, 1 is just past the end
  // although the list holds one object, and 100 is far outside.
  for (int i : {-1, 1, 100}) {
    SCOPED_TRACE(i);
    try {
      (void)list[i];
      FAIL() << "no exception";
    } catch (const std::out_of_range &e) {
      EXPECT_EQ(std::string(e.what()), "Invalid index!");
    }
  }
}

TEST(ObjectList, CopiesAreIndependent) {
  kx::ObjectList a;
  a.insert(fake(1));
  a.insert(fake(2));
  a.insert(fake(3));
  kx::ObjectList b(a);
  EXPECT_EQ(b.getCapacity(), a.getCapacity());
  // Removing from the copy must leave the source at three objects, which fails if the two share
  // storage.
  b.remove(fake(1));
  EXPECT_EQ(a.getCount(), 3);
  kx::ObjectList c;
  c = a;
  c = c;  // self-assignment keeps the list
  EXPECT_EQ(contents(c), contents(a));
}

// The left operand's objects come first, each side keeping its order.
TEST(ObjectList, SumAppendsTheOtherListAndLeavesBothAlone) {
  kx::ObjectList a, b;
  a.insert(fake(1));
  b.insert(fake(2));
  b.insert(fake(3));
  const kx::ObjectList sum = a + b;
  EXPECT_EQ(contents(sum), (std::vector<kx::Object *>{fake(1), fake(2), fake(3)}));
  EXPECT_EQ(a.getCount(), 1);
  EXPECT_EQ(b.getCount(), 2);
}

TEST(ObjectListIterator, WalksLiveAndStopsAtTheEnd) {
  kx::ObjectList list;
  list.insert(fake(1));
  list.insert(fake(2));
  kx::ObjectListIterator it(&list);
  std::vector<kx::Object *> seen;
  for (it.first(); !it.isDone(); it.next()) {
    seen.push_back(it.currentObject());
    // The size test limits this to one insertion; adding on every pass would keep moving the end
    // away and the walk would not finish.
    if (seen.size() == 1) list.insert(fake(3));  // appended during the walk: visited
  }
  EXPECT_EQ(seen, (std::vector<kx::Object *>{fake(1), fake(2), fake(3)}));
  // Stepping past the end is harmless: the iterator stays done and yields null until first()
  // rewinds it.
  it.next();
  EXPECT_TRUE(it.isDone());
  EXPECT_EQ(it.currentObject(), nullptr);
  it.first();
  EXPECT_EQ(it.currentObject(), fake(1));
}

}  // namespace
