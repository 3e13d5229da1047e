#!/usr/bin/env python3
"""Writes a tiny TrueType font as the seed of the font fuzz target (fuzz/corpus/font_fuzz/tiny.ttf).

Four glyphs (an empty .notdef, a space, a triangle 'A' and a compound 'B' made of the triangle), a
character map of format 4, metrics, a positioning table with one pair adjustment (A, B) and a
kerning table with the same pair: every table the atlas and its rasterizer read, in a few hundred
bytes, so the fuzzer's mutations reach each of them.
"""
import os
import struct
import sys


def be16(*values):
    return b"".join(struct.pack(">H", v & 0xFFFF) for v in values)


def table_checksum(data):
    data += b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def glyphs():
    # A: one contour of three on-curve points, coordinates as 16-bit deltas (flags 0x01).
    triangle = struct.pack(">hhhhh", 1, 50, 0, 450, 700) + be16(2) + be16(0)
    triangle += bytes([0x01, 0x01, 0x01])
    triangle += struct.pack(">hhh", 50, 200, 200) + struct.pack(">hhh", 0, 700, -700)
    # B: one part, glyph 2 moved by (10, 0) with byte offsets (flags ARGS_ARE_XY_VALUES).
    compound = struct.pack(">hhhhh", -1, 60, 0, 460, 700) + be16(0x0002, 2) + bytes([10, 0])
    return [b"", b"", triangle, compound]


def font():
    outlines = glyphs()
    glyf = b""
    loca = []
    for outline in outlines:
        loca.append(len(glyf))
        glyf += outline + b"\0" * (len(outline) % 2)
    loca.append(len(glyf))
    count = len(outlines)
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0, 1000, 0, 0,
                       0, 0, 500, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 600, 0, 0, 600, 1, 0, 0,
                       0, 0, 0, 0, 0, count)
    maxp = struct.pack(">IH", 0x00005000, count)
    hmtx = b"".join(struct.pack(">Hh", 600, 0) for _ in range(count))
    # Format 4: segments for ' ' (glyph 1), 'A'..'B' (glyphs 2, 3) and the closing 0xFFFF.
    segments = [(0x20, 0x20, 1 - 0x20), (0x41, 0x42, 2 - 0x41), (0xFFFF, 0xFFFF, 1)]
    n = len(segments)
    search = 2 * (1 << (n.bit_length() - 1))
    sub = be16(*[s[1] for s in segments]) + be16(0) + be16(*[s[0] for s in segments])
    sub += be16(*[s[2] for s in segments]) + be16(*([0] * n))
    sub = be16(n * 2, search, (search // 2).bit_length() - 1, 2 * n - search) + sub
    sub = be16(4, 6 + len(sub), 0) + sub
    cmap = be16(0, 1) + struct.pack(">HHI", 3, 1, 12) + sub
    # Pair adjustment, format 1: coverage of A, one pair set (B, x advance -50).
    pair = be16(1, 12, 4, 0, 1, 18) + be16(1, 1, 2) + be16(1, 3, (-50) & 0xFFFF)
    lookup = be16(2, 0, 1, 8) + pair
    gpos = struct.pack(">HHHHH", 1, 0, 10, 10, 12) + be16(0) + be16(1, 4) + lookup
    kern = be16(0, 1) + be16(0, 6 + 8 + 6, 1) + be16(1, 6, 0, 0) + be16(2, 3, (-50) & 0xFFFF)
    tables = {
        b"GPOS": gpos, b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea,
        b"hmtx": hmtx, b"kern": kern, b"loca": be16(*[o // 2 for o in loca]), b"maxp": maxp,
    }
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory = b""
    body = b""
    for tag in tags:
        data = tables[tag]
        directory += tag + struct.pack(">III", table_checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    power = 1 << (len(tags).bit_length() - 1)
    return struct.pack(">IHHHH", 0x00010000, len(tags), power * 16, power.bit_length() - 1,
                       len(tags) * 16 - power * 16) + directory + body


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "fuzz", "corpus", "font_fuzz", "tiny.ttf")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as out:
        out.write(font())


if __name__ == "__main__":
    main()
