#!/usr/bin/env python3
"""Writes the seed inputs of xp_fuzz into fuzz/corpus/xp_fuzz/.

The first byte of an input tells xp_fuzz what follows: 1, the data inside the gzip
stream; 0, the bytes of a .xp file as they are."""
import gzip
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "xp_fuzz")
CLEAR = (0, (0, 0, 0), (255, 0, 255))


def cell(glyph, fg=(0, 200, 0), bg=(0, 0, 0)):
    return (glyph, fg, bg)


def image(layers, version=-1):
    """layers: (width, height, cells row after row); cells go out column after column."""
    out = struct.pack("<ii", version, len(layers))
    for width, height, rows in layers:
        out += struct.pack("<ii", width, height)
        for x in range(width):
            for y in range(height):
                glyph, fg, bg = rows[y * width + x]
                out += struct.pack("<I", glyph) + bytes(fg) + bytes(bg)
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    box = [cell(0xC9), cell(0xCD), cell(0xBB), cell(0xBA), CLEAR, cell(0xBA),
           cell(0xC8), cell(0xCD), cell(0xBC)]
    ship = (4, 2, [cell(ord(c), (200, 30, 30)) for c in "/==\\"] + [CLEAR, cell(0xDB), cell(0xB0), CLEAR])
    mask = (4, 2, [CLEAR, CLEAR, cell(ord("*"), (250, 250, 0)), CLEAR, CLEAR, CLEAR, CLEAR, cell(1)])
    seeds = {
        "box_raw": b"\x01" + image([(3, 3, box)]),
        "two_layers_raw": b"\x01" + image([ship, mask]),
        "one_cell_gzip": b"\x00" + gzip.compress(image([(1, 1, [cell(0x41)])]), mtime=0),
        "two_members_gzip": b"\x00" + gzip.compress(image([ship])[:20], mtime=0)
                            + gzip.compress(image([ship])[20:], mtime=0),
        "wide_glyph_and_tail_raw": b"\x01" + image([(2, 1, [cell(0x2554), cell(0)])]) + b"tail",
        "no_layers_raw": b"\x01" + struct.pack("<ii", -1, 0),
        "sizes_differ_raw": b"\x01" + image([(2, 1, [cell(65), cell(66)]), (1, 2, [CLEAR, CLEAR])]),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
