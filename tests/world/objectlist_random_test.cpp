// ObjectList against a plain vector under long random runs of insertions, removals
// (first occurrence, and the both-ends removal of objects held once), copies,
// concatenation and live iteration with removals during the walk. The list keeps its
// references in a ring, so the runs mix removals at the front, the back and the middle
// to wrap it around and grow it while wrapped.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/ObjectList.h"

namespace {

// The list only stores and compares addresses: these are never dereferenced.
kx::Object *fake(int i) {
  return reinterpret_cast<kx::Object *>(static_cast<std::uintptr_t>(0x1000 + 16 * i));
}

std::vector<kx::Object *> contents(const kx::ObjectList &list) {
  std::vector<kx::Object *> out;
  for (int i = 0; i < list.getCount(); i++) out.push_back(list[i]);
  return out;
}

void removeFirst(std::vector<kx::Object *> &ref, kx::Object *p_o) {
  auto it = std::find(ref.begin(), ref.end(), p_o);
  if (it != ref.end()) ref.erase(it);
}

struct RunCase {
  const char *name;
  unsigned seed;
  int distinct;  // objects drawn from; few distinct objects give many duplicates
  int ops;
};

class ObjectListRandom : public ::testing::TestWithParam<RunCase> {};

TEST_P(ObjectListRandom, AgreesWithAPlainVector) {
  const RunCase &c = GetParam();
  std::mt19937 random(c.seed);
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  kx::ObjectList list;
  std::vector<kx::Object *> ref;
  for (int op = 0; op < c.ops; op++) {
    const int what = pick(100);
    if (what < 45) {
      kx::Object *p_o = fake(pick(c.distinct));
      ASSERT_EQ(list.insert(p_o), 0);
      ref.push_back(p_o);
    } else if (what < 60 && !ref.empty()) {
      // The first, the last or any reference.
      const int where = pick(3);
      const int i = where == 0   ? 0
                    : where == 1 ? static_cast<int>(ref.size()) - 1
                                 : pick(static_cast<int>(ref.size()));
      kx::Object *p_o = ref[static_cast<std::size_t>(i)];
      ASSERT_EQ(list.remove(p_o), 0);
      removeFirst(ref, p_o);
    } else if (what < 75 && !ref.empty()) {
      // The both-ends removal, on an object the list holds exactly once.
      kx::Object *p_o = ref[static_cast<std::size_t>(pick(static_cast<int>(ref.size())))];
      if (std::count(ref.begin(), ref.end(), p_o) == 1) {
        ASSERT_EQ(list.removeOnce(p_o), 0);
        removeFirst(ref, p_o);
      }
    } else if (what < 80) {
      kx::Object *p_o = fake(c.distinct + pick(5));  // never inserted
      EXPECT_EQ(list.remove(p_o), -1);
      EXPECT_EQ(list.removeOnce(p_o), -1);
    } else if (what < 85) {
      const kx::ObjectList copy(list);
      EXPECT_EQ(contents(copy), ref);
      EXPECT_EQ(copy.getCapacity(), list.getCapacity());
      kx::ObjectList assigned;
      assigned = list;
      EXPECT_EQ(contents(assigned), ref);
    } else if (what < 88) {
      kx::ObjectList other;
      std::vector<kx::Object *> tail;
      for (int k = pick(4); k > 0; k--) {
        other.insert(fake(pick(c.distinct)));
        tail.push_back(other[other.getCount() - 1]);
      }
      std::vector<kx::Object *> sum = ref;
      sum.insert(sum.end(), tail.begin(), tail.end());
      EXPECT_EQ(contents(list + other), sum);
    } else if (what < 93) {
      // A live walk that removes every third object it visits: the removal shifts the
      // later references under the iterator, which then skips the next one.
      std::vector<kx::Object *> walked, ref_walked;
      int visits = 0;
      kx::ObjectListIterator it(&list);
      for (it.first(); !it.isDone(); it.next()) {
        kx::Object *p_o = it.currentObject();
        walked.push_back(p_o);
        if (++visits % 3 == 0) list.remove(p_o);
      }
      // The same walk by index over the reference: the iterator reads the count at
      // every step and a removal shifts the later references down.
      visits = 0;
      for (std::size_t i = 0; i < ref.size(); i++) {
        kx::Object *p_o = ref[i];
        ref_walked.push_back(p_o);
        if (++visits % 3 == 0) removeFirst(ref, p_o);
      }
      EXPECT_EQ(walked, ref_walked);
      EXPECT_EQ(list.getCount(), static_cast<int>(ref.size()));
    } else if (what < 95) {
      list.clear();
      ref.clear();
    }
    ASSERT_EQ(list.getCount(), static_cast<int>(ref.size())) << "after operation " << op;
    ASSERT_LE(list.getCount(), list.getCapacity());
    const int cap = list.getCapacity();
    ASSERT_TRUE(cap > 0 && (cap & (cap - 1)) == 0) << "capacity " << cap;
    ASSERT_EQ(contents(list), ref) << "after operation " << op;
  }
}

const RunCase RUNS[] = {
    {"unique_objects", 1, 1000000, 20000},
    {"some_duplicates", 2, 200, 20000},
    {"many_duplicates", 3, 7, 20000},
    {"long_wrapped", 4, 1000000, 60000},
};

INSTANTIATE_TEST_SUITE_P(Runs, ObjectListRandom, ::testing::ValuesIn(RUNS),
                         [](const ::testing::TestParamInfo<RunCase> &param_info) {
                           return std::string(param_info.param.name);
                         });

}  // namespace
