// The same field of view on every platform, for every choice of FovOptions: each sweep
// (symmetric, recursive, permissive), with walls lit or not and the radius's edge in or
// out, from a dozen cells of the shared maps, hashed and compared with the kept table in
// tests/data/grid-determinism-fov.txt (natively and as WebAssembly under node).
//
// KX_DETERMINISM_PRINT=1 prints the computed table to remake the kept one:
//   KX_DETERMINISM_PRINT=1 ./grid_determinism_fov_test | sed -n 's/^table //p'

#include <gtest/gtest.h>

#include <string>

#include "grid/FieldOfView.h"
#include "grid/determinism_support.h"

namespace {

using determinism::floorCells;
using determinism::Fnv;
using determinism::NamedMap;
using determinism::searchMaps;
using determinism::Table;

TEST(DeterminismFov, EveryAlgorithmAndOption) {
  const struct {
    const char *name;
    kx::FovAlgorithm algorithm;
  } algorithms[] = {{"symmetric", kx::FovAlgorithm::SYMMETRIC},
                    {"recursive", kx::FovAlgorithm::RECURSIVE},
                    {"permissive", kx::FovAlgorithm::PERMISSIVE}};
  Table table;
  for (const NamedMap &m : searchMaps())
    for (const auto &algorithm : algorithms)
      for (int variant = 0; variant < 4; variant++)
        for (int radius : {0, 5}) {
          kx::FovOptions options;
          options.algorithm = algorithm.algorithm;
          options.light_walls = (variant & 1) == 0;
          options.radius_edge = (variant & 2) == 0;
          kx::FieldOfView fov;
          Fnv h;
          for (const kx::GridPoint &origin : floorCells(m.map, 12)) {
            fov.compute(m.map, origin, radius, options);
            for (int y = 0; y < m.map.getHeight(); y++)
              for (int x = 0; x < m.map.getWidth(); x++)
                h.byte(static_cast<std::uint8_t>((fov.isVisible(x, y) ? 1 : 0) |
                                                 (fov.isRemembered(x, y) ? 2 : 0)));
          }
          table.emplace_back(std::string("fov-options/") + m.name + " " + algorithm.name +
                                 (options.light_walls ? " lit" : " unlit") +
                                 (options.radius_edge ? " edge" : " no-edge") + " radius " +
                                 std::to_string(radius),
                             h.value);
        }
  determinism::expectKept("fov-options/", table, "grid-determinism-fov.txt");
  // The default options hash as compute without options does in grid-determinism.txt.
  const auto plain = determinism::keptTable("grid-determinism.txt");
  int compared = 0;
  for (const auto &entry : table) {
    const std::string name = entry.first;
    const std::string defaults = " symmetric lit edge radius ";
    const std::size_t at = name.find(defaults);
    if (at == std::string::npos) continue;
    const std::string old_name =
        "fov/" + name.substr(12, at - 12) + " radius " + name.substr(at + defaults.size());
    const auto kept = plain.find(old_name);
    ASSERT_NE(kept, plain.end()) << old_name;
    EXPECT_EQ(kept->second, determinism::hex(entry.second)) << name;
    compared++;
  }
  EXPECT_EQ(compared, 24);
}

}  // namespace
