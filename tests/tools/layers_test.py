#!/usr/bin/env python3
"""tools/layers.py on scratch copies of engine/: the real tree passes, and each kind of
upward include planted in a copy fails, naming the file, the line and both layers."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(ROOT, "tools", "layers.py")
MARK = "// kx-layers: forwarding header\n"


class ScratchEngine(unittest.TestCase):
    """A copy of engine/ (sources, headers and the table) to plant faults in."""

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="kx-layers-")
        shutil.copytree(os.path.join(ROOT, "engine"), os.path.join(self.scratch, "engine"),
                        ignore=shutil.ignore_patterns("CMakeLists.txt"))

    def tearDown(self):
        shutil.rmtree(self.scratch)

    def path(self, relative):
        return os.path.join(self.scratch, "engine", relative)

    def append(self, relative, text):
        with open(self.path(relative), "a", encoding="utf-8") as out:
            out.write(text)

    def write(self, relative, text):
        os.makedirs(os.path.dirname(self.path(relative)), exist_ok=True)
        with open(self.path(relative), "w", encoding="utf-8") as out:
            out.write(text)

    def lines(self, relative):
        with open(self.path(relative), encoding="utf-8") as source:
            return sum(1 for _ in source)

    def run_check(self):
        result = subprocess.run([sys.executable, SCRIPT, "--root", self.scratch],
                                capture_output=True, text=True, check=False)
        return result.returncode, result.stdout + result.stderr


class LayersTest(ScratchEngine):
    def test_the_engine_passes(self):
        status, output = self.run_check()
        self.assertEqual(status, 0, output)
        self.assertIn("no upward include", output)

    def test_upward_includes_fail_with_file_line_and_layers(self):
        # (file, include line added to it, what the report must say)
        cases = [
            ("core/Vector.cpp", '#include "world/Object.h"\n',
             "core includes world/Object.h of world, a layer above core"),
            ("grid/Line.cpp", "#include <kestrix/graphics/Frame.h>\n",
             "grid includes graphics/Frame.h of graphics, a layer above grid"),
            ("audio/Sound.h", '#include "backends/window/WindowBackend.h"\n',
             "audio includes backends/window/WindowBackend.h of backends, a layer above audio"),
            ("graphics/Frame.cpp", '#include "network/NetworkManager.h"\n',
             "graphics includes network/NetworkManager.h of network, a layer above graphics"),
        ]
        for relative, include, report in cases:
            with self.subTest(file=relative):
                with open(self.path(relative), encoding="utf-8") as source:
                    original = source.read()
                line = self.lines(relative) + 1
                self.append(relative, include)
                status, output = self.run_check()
                self.write(relative, original)  # one fault at a time
                self.assertEqual(status, 1, output)
                self.assertIn(f"engine/{relative}:{line}: {report}", output)
                self.assertEqual(output.count("a layer above"), 1, output)

    def test_an_include_through_a_forwarding_header_counts_where_it_ends(self):
        self.write("core/Moved.h", "#pragma once\n" + MARK + '#include "world/Object.h"\n')
        line = self.lines("core/Clock.cpp") + 1
        self.append("core/Clock.cpp", '#include "core/Moved.h"\n')
        status, output = self.run_check()
        self.assertEqual(status, 1, output)
        self.assertIn(f"engine/core/Clock.cpp:{line}: core includes world/Object.h "
                      "(through core/Moved.h) of world", output)

    def test_a_forwarding_header_itself_may_point_up(self):
        self.write("core/Moved.h", "#pragma once\n" + MARK + '#include "world/Object.h"\n')
        status, output = self.run_check()
        self.assertEqual(status, 0, output)

    def test_a_marked_header_with_code_is_refused(self):
        self.write("core/Moved.h",
                   "#pragma once\n" + MARK + '#include "world/Object.h"\nint moved = 0;\n')
        status, output = self.run_check()
        self.assertNotEqual(status, 0, output)
        self.assertIn("more than one include", output)

    def test_a_table_line_that_names_no_layer_is_refused(self):
        self.append("layers.txt", "upward core/Clock.cpp world/Object.h\n")
        status, output = self.run_check()
        self.assertNotEqual(status, 0, output)
        self.assertIn("not a `layer NAME` line", output)

    def test_a_folder_the_table_does_not_place_is_refused(self):
        self.write("extras/Extra.cpp", '#include "core/Vector.h"\n')
        status, output = self.run_check()
        self.assertEqual(status, 1, output)
        self.assertIn("engine/extras: a folder that engine/layers.txt does not place", output)

    def test_the_order_is_read_from_the_table(self):
        # With world moved below core, core's includes of world pass and world's of core fail.
        with open(self.path("layers.txt"), encoding="utf-8") as table:
            lines = table.read().replace("layer world\n", "").replace("layer core\n",
                                                                      "layer world\nlayer core\n")
        self.write("layers.txt", lines)
        status, output = self.run_check()
        self.assertEqual(status, 1, output)
        self.assertIn("world includes core/", output)
        self.assertNotIn("core includes world/", output)

    def test_an_include_of_the_same_or_a_lower_layer_passes(self):
        self.append("world/Grid.cpp", '#include "core/Vector.h"\n#include "graphics/Frame.h"\n')
        self.append("backends/DisplayBackend.cpp", "#include <kestrix/network/NetworkManager.h>\n")
        status, output = self.run_check()
        self.assertEqual(status, 0, output)


if __name__ == "__main__":
    unittest.main()
