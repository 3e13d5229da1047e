#!/usr/bin/env python3
"""Writes the track graphics of the deformable ground into content/textures/.

Run from anywhere: python3 tools/make_track_graphics.py [output folder]. Only the standard
library is used, and the output is the same on every run, so the PNG files in the repository can
be checked against a fresh run.

How the canvas brushes read a graphic: its alpha is the shape of the mark (how much the ground
takes it), its brightness how light the mark is (dark graphics darken the ground). Graphics are
stamped stretched over a square and turned by the stamp's yaw about their centre, with their top
edge pointing along the direction of travel.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_tools import Lcg, clamp01, smoothstep, write_png  # noqa: E402

SIZE = 64


def to_byte(v):
    return int(round(clamp01(v) * 255.0))


def picture(texel):
    """Rows from the top of texel(dx, dy) = (r, g, b, a) floats, where dx and dy run from -0.5 to
    0.5 across and down the graphic through the texel centres."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r, g, b, a = texel((x + 0.5) / SIZE - 0.5, (y + 0.5) / SIZE - 0.5)
            row.append((to_byte(r), to_byte(g), to_byte(b), to_byte(a)))
        rows.append(row)
    return rows


def earth(shade, alpha, green=0.9, blue=0.8):
    """A brownish grey of that brightness."""
    return (shade, shade * green, shade * blue, alpha)


def tyre_track():
    """A band of tread down the middle: chevron blocks, soft side edges, clear outside."""
    half_band = 0.22  # of the width, each side of the centre line

    def texel(dx, dy):
        v = dy + 0.5  # 0 .. 1 along
        edge = 1.0 - smoothstep(half_band - 0.04, half_band, abs(dx))
        # Chevrons: blocks slanting back from the centre line, four per graphic so that
        # overlapping stamps keep a regular pitch.
        phase = (v * 4.0 + abs(dx) * 3.0) % 1.0
        block = 1.0 if phase < 0.55 else 0.45
        return earth(0.22 if block == 1.0 else 0.32, edge * block)

    return picture(texel)


# Half the side of the tread patch of tyre_tread.png, of the graphic's side: the patch stays
# inside the stamp's square at any turn (0.3125 × 2 × √2 < 1), and a print of patches laid end to
# end steps 0.625 of the stamp's side (content/track_content.cpp spaces the stamps so).
TREAD_HALF_PATCH = 0.3125


def tyre_tread():
    """A square patch of tyre print for the fine ground: chevron lugs pressed deep and dark,
    shallower light grooves between them, two lugs along the patch; hard front and back edges so
    patches laid end to end make one unbroken print, soft sides; clear outside the patch."""

    def texel(dx, dy):
        if abs(dx) > TREAD_HALF_PATCH or abs(dy) > TREAD_HALF_PATCH:
            return earth(1.0, 0.0)
        across = abs(dx) / TREAD_HALF_PATCH  # 0 centre line .. 1 shoulder
        along = (dy + TREAD_HALF_PATCH) / (2.0 * TREAD_HALF_PATCH)  # 0 .. 1
        side = 1.0 - smoothstep(0.9, 1.0, across)
        phase = (along * 2.0 + across * 0.4) % 1.0
        if phase < 0.5:
            return earth(0.15, side)
        return earth(0.6, side * 0.55)

    return picture(texel)


def fluid_blob():
    """A round, soft-edged drop: full in the middle, fading out to a clear rim."""

    def texel(dx, dy):
        r = math.sqrt(dx * dx + dy * dy) * 2.0  # 0 centre, 1 at the edge midpoints
        return earth(0.35 + 0.1 * r, 1.0 - smoothstep(0.45, 0.95, r), 0.85, 0.7)

    return picture(texel)


def mud_brush():
    """An uneven splat: a blob with a wavy rim and a few droplets around it."""
    rnd = Lcg(20240611)
    waves = [(rnd.next() * 0.12, 3 + int(rnd.next() * 5), rnd.next() * math.tau) for _ in range(4)]
    drops = [(rnd.next() - 0.5, rnd.next() - 0.5, 0.03 + rnd.next() * 0.04) for _ in range(7)]

    def texel(dx, dy):
        r = math.sqrt(dx * dx + dy * dy)
        a = math.atan2(dy, dx)
        rim = 0.28 + sum(amp * math.sin(k * a + ph) for amp, k, ph in waves) * 0.5
        alpha = 1.0 - smoothstep(rim - 0.05, rim, r)
        for cx, cy, cr in drops:
            # Droplets sit outside the main blob, never past the graphic's edge.
            cx, cy = cx * 0.8, cy * 0.8
            d = math.sqrt((dx - cx) ** 2 + (dy - cy) ** 2)
            alpha = max(alpha, 1.0 - smoothstep(cr - 0.015, cr, d))
        if max(abs(dx), abs(dy)) > 0.47:
            alpha = 0.0
        return earth(0.28 + 0.08 * clamp01(r / 0.3), alpha, 0.8, 0.6)

    return picture(texel)


GRAPHICS = {
    "tyre_track.png": tyre_track,
    "tyre_tread.png": tyre_tread,
    "fluid_blob.png": fluid_blob,
    "mud_brush.png": mud_brush,
}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "content", "textures")
    os.makedirs(out, exist_ok=True)
    for name, make in GRAPHICS.items():
        path = os.path.join(out, name)
        write_png(path, SIZE, SIZE, make())
        print("wrote", os.path.normpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
