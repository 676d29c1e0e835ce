#!/usr/bin/env python3
"""Draws the program's icon: a lit sphere over a plasma of rings, in 15-bit colour (five bits
per channel, as the show draws), written as an RGBA PNG with nothing but the standard library.
Usage: make_icon.py OUT.png [SIZE]"""
import math
import struct
import sys
import zlib


def channel(value):
    """A 0..1 intensity as an 8-bit channel holding only five bits, as the show's 15-bit colour."""
    five = max(0, min(31, int(value * 31.0 + 0.5)))
    return (five << 3) | (five >> 2)


def pixel(x, y, size):
    u = (x + 0.5) / size * 2.0 - 1.0
    v = (y + 0.5) / size * 2.0 - 1.0
    corner = max(abs(u), abs(v))
    if corner > 0.94 and (abs(u) - 0.74) ** 2 + (abs(v) - 0.74) ** 2 > 0.2 ** 2 and abs(u) > 0.74 and abs(v) > 0.74:
        return (0, 0, 0, 0)  # rounded corners
    r = math.hypot(u, v)
    if r < 0.62:
        # The sphere, lit from the upper left.
        z = math.sqrt(0.62 * 0.62 - r * r) / 0.62
        nx, ny = u / 0.62, v / 0.62
        light = max(0.0, -0.5 * nx - 0.55 * ny + 0.67 * z)
        shine = light ** 24
        return (channel(0.15 + 0.75 * light + shine), channel(0.1 + 0.45 * light + shine),
                channel(0.35 + 0.3 * light + shine), 255)
    rings = 0.5 + 0.5 * math.sin(r * 22.0 - math.atan2(v, u) * 3.0)
    return (channel(0.05 + 0.1 * rings), channel(0.1 + 0.35 * rings), channel(0.25 + 0.5 * rings), 255)


def png(size):
    rows = b"".join(b"\0" + bytes(c for x in range(size) for c in pixel(x, y, size)) for y in range(size))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


if __name__ == "__main__":
    size = int(sys.argv[2]) if len(sys.argv) > 2 else 128
    with open(sys.argv[1], "wb") as out:
        out.write(png(size))
