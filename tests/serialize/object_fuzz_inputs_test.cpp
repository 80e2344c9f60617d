// Every seed and every input that once broke the object fuzzer, read back as the
// fuzzer does: the first byte picks Object (even) or ViewObject (odd), the rest is the
// stream. Each must be read without a crash and serialise again.

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/ViewObject.h"
#include "support/engine_fixture.h"
#include "world/Object.h"

namespace {

std::vector<std::string> inputFiles() {
  std::vector<std::string> files;
  const std::string root = std::string(KX_SOURCE_DIR) + "/fuzz/";
  for (const char *dir : {"corpus/object_fuzz", "regressions/object_fuzz"}) {
    std::error_code ec;
    for (const auto &entry : std::filesystem::directory_iterator(root + dir, ec))
      if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

class ObjectFuzzInputsTest : public kxtest::EngineFixture {
 protected:
  void SetUp() override { ASSERT_EQ(startEngine(), 0); }
};

TEST_F(ObjectFuzzInputsTest, EveryKnownInputIsReadCleanly) {
  const std::vector<std::string> files = inputFiles();
  ASSERT_GE(files.size(), 5u) << "the seeds are missing";
  for (const std::string &file : files) {
    SCOPED_TRACE(file);
    const std::string data = kxtest::readFile(file);
    if (data.empty()) continue;
    std::stringstream stream(data.substr(1));
    kx::Object *p_o = data[0] % 2 == 0 ? new kx::Object : new kx::ViewObject;
    unsigned int mask = 0;
    const int result = p_o->deserialize(&stream, &mask);
    EXPECT_TRUE(result == 0 || result == -1);
    std::stringstream out;
    EXPECT_EQ(p_o->serialize(&out, 0), 0);
    delete p_o;
  }
  // The well-formed seeds read completely.
  for (const char *seed :
       {"object_full", "object_position", "viewobject_full", "viewobject_value_appearance"}) {
    SCOPED_TRACE(seed);
    const std::string data =
        kxtest::readFile(std::string(KX_SOURCE_DIR) + "/fuzz/corpus/object_fuzz/" + seed);
    ASSERT_FALSE(data.empty());
    std::stringstream stream(data.substr(1));
    kx::Object *p_o = data[0] % 2 == 0 ? new kx::Object : new kx::ViewObject;
    EXPECT_EQ(p_o->deserialize(&stream), 0);
    EXPECT_EQ(stream.peek(), std::char_traits<char>::eof());
    delete p_o;
  }
}

TEST_F(ObjectFuzzInputsTest, TheLargestIdDoesNotOverflowTheIdCounter) {
  auto *p_o = new kx::Object;
  p_o->setId(2147483647);
  auto *p_next = new kx::Object;  // the counter stays below the top
  EXPECT_LE(p_next->getId(), 2147483647);
  p_o->setId(2147483646);
  auto *p_last = new kx::Object;
  auto *p_after = new kx::Object;
  EXPECT_EQ(p_last->getId(), 2147483647);
  EXPECT_EQ(p_after->getId(), 2147483647) << "ids run out at the top rather than wrapping";
}

}  // namespace
