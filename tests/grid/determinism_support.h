// What the determinism tests share: a stable hash (FNV-1a) of the grid's results, the kept
// tables under tests/data/ they are compared with, and the seeds, sizes and maps they run
// on. Every part of the grid toolkit has its cases in a determinism test, run natively and
// as WebAssembly under node against one kept table.
#ifndef KX_TESTS_GRID_DETERMINISM_SUPPORT_H
#define KX_TESTS_GRID_DETERMINISM_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "grid/GridMap.h"
#include "grid/MapGenerator.h"
#include "grid/Random.h"
#include "grid/grid_support.h"

namespace determinism {

// FNV-1a, 64 bits, over the little-endian bytes of each value added.
class Fnv {
 public:
  void byte(std::uint8_t b) {
    value ^= b;
    value *= 0x100000001b3ULL;
  }
  void u64(std::uint64_t v) {
    for (int i = 0; i < 8; i++) byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void i64(long long v) { u64(static_cast<std::uint64_t>(v)); }
  void f32(float f) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    u64(bits);
  }
  void f64(double d) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    u64(bits);
  }
  void random(const kx::Random &r) {
    std::uint64_t words[4];
    r.getWords(words);
    for (std::uint64_t w : words) u64(w);
  }
  void map(const kx::GridMap &m) {
    i64(m.getWidth());
    i64(m.getHeight());
    for (int y = 0; y < m.getHeight(); y++)
      for (int x = 0; x < m.getWidth(); x++) {
        byte(static_cast<std::uint8_t>((m.isTransparent(x, y) ? 1 : 0) |
                                       (m.isWalkable(x, y) ? 2 : 0)));
        f32(m.getCost(x, y));
      }
  }
  void point(kx::GridPoint p) {
    i64(p.x);
    i64(p.y);
  }
  std::uint64_t value = 0xcbf29ce484222325ULL;
};

using Table = std::vector<std::pair<std::string, std::uint64_t>>;

inline std::string hex(std::uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// The kept table: name to hash.
inline std::map<std::string, std::string> keptTable(const std::string &file) {
  std::ifstream in(KX_TEST_DATA_DIR "/" + file);
  std::map<std::string, std::string> kept;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t blank = line.rfind(' ');
    if (blank == std::string::npos) continue;
    kept[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return kept;
}

// Every case of `table` has its kept hash, and every kept case under `prefix` was computed.
// Each part of the toolkit may keep its table in a file of its own under tests/data/.
inline void expectKept(const std::string &prefix, const Table &table,
                       const std::string &file = "grid-determinism.txt") {
  if (std::getenv("KX_DETERMINISM_PRINT") != nullptr)
    for (const auto &entry : table)
      std::printf("table %s %s\n", entry.first.c_str(), hex(entry.second).c_str());
  const std::map<std::string, std::string> kept = keptTable(file);
  ASSERT_FALSE(kept.empty()) << "no table in " KX_TEST_DATA_DIR "/" << file;
  std::map<std::string, bool> computed;
  int differ = 0;
  for (const auto &entry : table) {
    const std::string hash = hex(entry.second);
    ASSERT_EQ(entry.first.rfind(prefix, 0), 0u) << entry.first;
    ASSERT_FALSE(computed[entry.first]) << "two cases named " << entry.first;
    computed[entry.first] = true;
    const auto at = kept.find(entry.first);
    if (at == kept.end()) {
      ADD_FAILURE() << entry.first << ": not in the kept table (computed " << hash << ")";
    } else if (at->second != hash && ++differ <= 20) {
      ADD_FAILURE() << entry.first << ": computed " << hash << ", kept " << at->second;
    }
  }
  EXPECT_EQ(differ, 0) << "cases of " << prefix << " differ from the kept table";
  for (const auto &entry : kept)
    if (entry.first.rfind(prefix, 0) == 0) {
      EXPECT_TRUE(computed.count(entry.first)) << entry.first << ": kept but not computed";
    }
  EXPECT_GT(table.size(), 0u);
}

inline std::string sizeName(int w, int h) {
  return std::to_string(w) + "x" + std::to_string(h);
}

inline constexpr std::uint64_t kSeeds[] = {0, 1, 7, 42, 99, 2024, 12345, 0xffffffffffffffffULL};

// The maps the searches run on: generated ones, and random ones with move costs.
struct NamedMap {
  std::string name;
  kx::GridMap map;
};

inline std::vector<NamedMap> searchMaps() {
  std::vector<NamedMap> maps;
  for (std::uint64_t seed : {7ULL, 42ULL, 2024ULL}) {
    kx::Random a(seed), b(seed), c(seed);
    maps.push_back({"rooms 80x23 seed " + std::to_string(seed), kx::generateRooms(80, 23, a)});
    maps.push_back({"caves 60x30 seed " + std::to_string(seed), kx::generateCaves(60, 30, b)});
    maps.push_back(
        {"drunkard 40x20 seed " + std::to_string(seed), kx::generateDrunkard(40, 20, c)});
    maps.push_back({"costs 30x20 seed " + std::to_string(seed),
                    gridtest::randomMap(30, 20, seed, 0.25, true)});
  }
  return maps;
}

// Up to `count` floor cells spread over the map, in reading order.
inline std::vector<kx::GridPoint> floorCells(const kx::GridMap &map, std::size_t count) {
  std::vector<kx::GridPoint> all;
  for (int y = 0; y < map.getHeight(); y++)
    for (int x = 0; x < map.getWidth(); x++)
      if (map.isWalkable(x, y)) all.emplace_back(x, y);
  std::vector<kx::GridPoint> picked;
  if (all.empty()) return picked;
  const std::size_t step = all.size() / count + 1;
  for (std::size_t i = step / 2; i < all.size() && picked.size() < count; i += step)
    picked.push_back(all[i]);
  return picked;
}

}  // namespace determinism

#endif  // KX_TESTS_GRID_DETERMINISM_SUPPORT_H
