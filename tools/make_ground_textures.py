#!/usr/bin/env python3
"""Writes the ground's detail textures into content/textures/ground/.

Run from anywhere: python3 tools/make_ground_textures.py [output folder]. Only the standard
library is used, and the output is the same on every run, so the PNG files in the repository can
be checked against a fresh run.

How the ground's shader reads a detail texture: it tiles it over the world every few metres, and
its colour is relative detail around mid-grey, doubled and multiplied into the tint the scene
gives that kind of ground (its level file's colour for the flat ground, the scene's own tints for
slopes and heights). So one rock texture is grey in the quarry and red in the canyon. Every
texture wraps at its edges.
"""

import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from picture_tools import Lcg, clamp01, smoothstep, write_png  # noqa: E402

SIZE = 128


class Noise:
    """Smooth value noise over a lattice of `cells` cells a side that wraps at the texture's edge."""

    def __init__(self, cells, rnd):
        self.cells = cells
        self.values = [rnd.next() for _ in range(cells * cells)]

    def at(self, u, v):
        """u, v in texture units (0..1 over the texture)."""
        fx, fy = u * self.cells, v * self.cells
        x0, y0 = int(math.floor(fx)), int(math.floor(fy))
        tx, ty = fx - x0, fy - y0
        tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)
        c = self.cells

        def val(x, y):
            return self.values[(y % c) * c + (x % c)]

        top = val(x0, y0) + (val(x0 + 1, y0) - val(x0, y0)) * tx
        bottom = val(x0, y0 + 1) + (val(x0 + 1, y0 + 1) - val(x0, y0 + 1)) * tx
        return top + (bottom - top) * ty


def octaves(rnd, cells_list, weights):
    layers = [Noise(c, rnd) for c in cells_list]
    total = sum(weights)

    def at(u, v):
        return sum(w * n.at(u, v) for n, w in zip(layers, weights)) / total

    return at


class Cells:
    """Points scattered over the wrapping texture; distances to the nearest two of them."""

    def __init__(self, count, rnd):
        self.points = [(rnd.next(), rnd.next(), rnd.next()) for _ in range(count)]

    def nearest(self, u, v):
        best, second, shade = 9.0, 9.0, 0.0
        for px, py, s in self.points:
            dx = abs(u - px)
            dy = abs(v - py)
            dx = min(dx, 1.0 - dx)
            dy = min(dy, 1.0 - dy)
            d = math.sqrt(dx * dx + dy * dy)
            if d < best:
                best, second, shade = d, best, s
            elif d < second:
                second = d
        return best, second, shade


def picture(texel):
    """Rows from the top of texel(u, v) = (r, g, b) relative detail (1 = the tint unchanged)."""
    rows = []
    for y in range(SIZE):
        row = []
        for x in range(SIZE):
            r, g, b = texel((x + 0.5) / SIZE, (y + 0.5) / SIZE)
            row.append(tuple(int(round(clamp01(c * 0.5) * 255.0)) for c in (r, g, b)))
        rows.append(row)
    return rows


def grass():
    """Tufts and blades: fine streaks, darker clumps, a few dry yellow blades."""
    rnd = Lcg(3101)
    clumps = octaves(rnd, [4, 8], [2, 1])
    blades = octaves(rnd, [32, 64], [1, 1])
    dry = Noise(16, rnd)

    def texel(u, v):
        streak = blades(u, v * 0.5 + u * 0.25)
        shade = 0.72 + 0.35 * clumps(u, v) + 0.3 * (streak - 0.5)
        yellow = smoothstep(0.7, 0.82, dry.at(u, v)) * 0.15
        return (shade * (1.0 + yellow), shade * (1.0 + 0.4 * yellow), shade * (1.0 - yellow))

    return picture(texel)


def dirt():
    """Trodden earth: clods, small stones, darker damp hollows."""
    rnd = Lcg(3203)
    clods = octaves(rnd, [8, 16, 32], [3, 2, 1])
    damp = Noise(4, rnd)
    stones = Cells(60, rnd)

    def texel(u, v):
        shade = 0.7 + 0.45 * clods(u, v) - 0.15 * smoothstep(0.6, 0.8, damp.at(u, v))
        near, _, tone = stones.nearest(u, v)
        if near < 0.012 + 0.01 * tone:
            shade = 0.9 + 0.4 * tone
        return (shade, shade * 0.97, shade * 0.93)

    return picture(texel)


def rock():
    """Broken stone: plates with dark cracks between them and faint layering."""
    rnd = Lcg(3307)
    plates = Cells(24, rnd)
    surface = octaves(rnd, [8, 32], [2, 1])

    def texel(u, v):
        near, second, tone = plates.nearest(u, v)
        crack = smoothstep(0.0, 0.02, second - near)
        layers = 0.06 * math.sin((v * 6.0 + 0.6 * surface(u, v)) * 2.0 * math.pi)
        shade = (0.8 + 0.25 * tone + 0.25 * (surface(u, v) - 0.5) + layers) * (0.7 + 0.3 * crack)
        return (shade, shade, shade * 0.98)

    return picture(texel)


def sand():
    """Wind-sorted sand: fine grain and soft ripples across the texture."""
    rnd = Lcg(3413)
    grain = octaves(rnd, [64], [1])
    wander = Noise(4, rnd)

    def texel(u, v):
        ripple = math.sin((v * 10.0 + 0.8 * wander.at(u, v)) * 2.0 * math.pi)
        shade = 0.92 + 0.08 * ripple + 0.16 * (grain(u, v) - 0.5)
        return (shade, shade * 0.98, shade * 0.95)

    return picture(texel)


def snow():
    """Wind-packed snow: broad soft drifts, a faint crust, bluish in the hollows."""
    rnd = Lcg(3511)
    drifts = octaves(rnd, [4, 8], [2, 1])
    crust = octaves(rnd, [32, 64], [1, 1])

    def texel(u, v):
        d = drifts(u, v)
        shade = 0.9 + 0.14 * d + 0.05 * (crust(u, v) - 0.5)
        blue = 0.05 * (1.0 - d)
        return (shade * (1.0 - blue), shade * (1.0 - 0.5 * blue), shade)

    return picture(texel)


def gravel():
    """Loose stones of mixed shades packed together."""
    rnd = Lcg(3617)
    stones = Cells(140, rnd)
    dust = octaves(rnd, [16], [1])

    def texel(u, v):
        near, second, tone = stones.nearest(u, v)
        gap = smoothstep(0.0, 0.008, second - near)
        shade = (0.84 + 0.28 * tone + 0.1 * (dust(u, v) - 0.5)) * (0.78 + 0.22 * gap)
        return (shade, shade * 0.98, shade * 0.95)

    return picture(texel)


TEXTURES = {
    "grass.png": grass,
    "dirt.png": dirt,
    "rock.png": rock,
    "sand.png": sand,
    "snow.png": snow,
    "gravel.png": gravel,
}


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    out = argv[1] if len(argv) > 1 else os.path.join(here, "..", "content", "textures", "ground")
    os.makedirs(out, exist_ok=True)
    for name, make in TEXTURES.items():
        path = os.path.join(out, name)
        write_png(path, SIZE, SIZE, make(), channels=3)
        print("wrote", os.path.normpath(path))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
