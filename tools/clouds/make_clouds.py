#!/usr/bin/env python3
"""Draws the about box's background: a light blue sky with soft white clouds.

The picture is value noise summed over a few octaves, thresholded into clouds
over a vertical sky gradient. It is deterministic, so a rerun gives the same
pixels. Needs Python 3 (no extra packages) and ImageMagick's convert for the
JPEG step.

Regenerate from the repository root:
    python3 tools/clouds/make_clouds.py src/desktop/about_clouds.jpg
"""

import math
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 420, 240
QUALITY = 88
SKY_TOP = (148, 190, 236)
SKY_BOTTOM = (205, 228, 250)
CLOUD = (255, 255, 255)


def lattice(ix, iy, octave):
    """A repeatable pseudo-random value in [0, 1) for a lattice point."""
    h = (ix * 374761393 + iy * 668265263 + octave * 2147483647) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65536.0


def smooth(t):
    return t * t * (3.0 - 2.0 * t)


def value_noise(x, y, octave):
    ix, iy = math.floor(x), math.floor(y)
    fx, fy = smooth(x - ix), smooth(y - iy)
    a = lattice(ix, iy, octave)
    b = lattice(ix + 1, iy, octave)
    c = lattice(ix, iy + 1, octave)
    d = lattice(ix + 1, iy + 1, octave)
    top = a + (b - a) * fx
    bottom = c + (d - c) * fx
    return top + (bottom - top) * fy


def clouds(x, y):
    """Fractal noise in [0, 1]; clouds are wider than tall, as seen from below."""
    total, amplitude, scale, norm = 0.0, 1.0, 1.0 / 90.0, 0.0
    for octave in range(5):
        total += amplitude * value_noise(x * scale, y * scale * 1.8, octave)
        norm += amplitude
        amplitude *= 0.5
        scale *= 2.0
    return total / norm


def mix(p, q, t):
    return tuple(round(a + (b - a) * t) for a, b in zip(p, q))


def pixels():
    out = bytearray()
    for y in range(HEIGHT):
        sky = mix(SKY_TOP, SKY_BOTTOM, y / (HEIGHT - 1))
        for x in range(WIDTH):
            n = clouds(x, y)
            # Below 0.45 clear sky; the clouds thicken softly up to 0.75 and
            # stay a little translucent, so dark text on them keeps its contrast.
            cover = min(max((n - 0.45) / 0.30, 0.0), 1.0)
            out += bytes(mix(sky, CLOUD, smooth(cover) * 0.85))
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_clouds.py OUTPUT.jpg")
    with tempfile.TemporaryDirectory() as tmp:
        ppm = os.path.join(tmp, "clouds.ppm")
        with open(ppm, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT))
            f.write(pixels())
        # Baseline JPEG without metadata, so the file stays small and stable.
        subprocess.run(["convert", ppm, "-strip", "-interlace", "none",
                        "-sampling-factor", "4:2:0", "-quality", str(QUALITY),
                        sys.argv[1]], check=True)


if __name__ == "__main__":
    main()
