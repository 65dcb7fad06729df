#!/usr/bin/env python3
"""Draws icon 101 (a chequered cube seen from above a corner) at 32 x 32 and 16 x 16
in 16 colours and writes it as res/velmorin.ico for Windows and as RGBA arrays in
res/icon101.cpp for the Linux stand-in; and the same cube, drawn afresh at each size a
desktop's icon theme looks for, as the PNGs the installed desktop entry names
(packaging/icons/SIZE/velmorin.png). Standard library only.

Run from anywhere: python3 tools/make_icon.py [--preview DIR]
"""
import os
import struct
import sys
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

# The 16-colour palette (R, G, B). Index 0 doubles as the transparent background.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
TRANSPARENT = None
OUTLINE = 0
# Per face: (light cell, dark cell) palette indices.
FACE_COLOURS = {"top": (11, 3), "left": (9, 1), "right": (14, 6)}


def sub(p, q):
    return (p[0] - q[0], p[1] - q[1])


def face_coords(p, origin, a, b):
    """(u, v) of point p in the parallelogram origin + u*a + v*b."""
    d = sub(p, origin)
    det = a[0] * b[1] - a[1] * b[0]
    u = (d[0] * b[1] - d[1] * b[0]) / det
    v = (a[0] * d[1] - a[1] * d[0]) / det
    return u, v


def cube_faces(size):
    """The three visible faces of a cube whose hexagon fills a size x size square."""
    m = size / 32.0  # the 32-pixel layout, scaled
    top, centre, bottom = (16 * m, 0.5 * m), (16 * m, 16 * m), (16 * m, 31.5 * m)
    ul, ur = (2.5 * m, 8.25 * m), (29.5 * m, 8.25 * m)
    ll = (2.5 * m, 23.75 * m)
    return [
        ("top", ul, sub(top, ul), sub(centre, ul)),
        ("left", ul, sub(centre, ul), sub(ll, ul)),
        ("right", centre, sub(ur, centre), sub(bottom, centre)),
    ]


def region_at(x, y, faces):
    p = (x + 0.5, y + 0.5)
    for name, origin, a, b in faces:
        u, v = face_coords(p, origin, a, b)
        if 0.0 <= u < 1.0 and 0.0 <= v < 1.0:
            return name, u, v
    return None, 0.0, 0.0


def draw(size, cells, inner_edges, outline=1):
    """Palette indices (or TRANSPARENT), rows top to bottom. At 16 pixels the edges
    between faces are left to the face colours: an outline there eats the faces. Large
    sizes take a wider outline, so that the drawing keeps the small icon's weight."""
    faces = cube_faces(size)
    regions = [[region_at(x, y, faces) for x in range(size)] for y in range(size)]

    def name(x, y):
        if 0 <= x < size and 0 <= y < size:
            return regions[y][x][0]
        return None

    pixels = []
    for y in range(size):
        row = []
        for x in range(size):
            face, u, v = regions[y][x]
            if face is None:
                row.append(TRANSPARENT)
                continue
            # Outline where the face meets the background, and where it meets another
            # face on its right/lower side only, so inner edges stay one pixel wide.
            near = [name(x + d * dx, y + d * dy) for d in range(1, outline + 1)
                    for dx, dy in ((1, 0), (0, 1), (-1, 0), (0, -1))]
            silhouette = None in near
            inner = inner_edges and (name(x + outline, y) != face or name(x, y + outline) != face)
            if silhouette or inner:
                row.append(OUTLINE)
                continue
            light, dark = FACE_COLOURS[face]
            row.append(light if (int(u * cells) + int(v * cells)) % 2 == 0 else dark)
        pixels.append(row)
    return pixels


def ico_image(pixels):
    """One icon image: BITMAPINFOHEADER, palette, 4-bit colour mask, 1-bit AND mask."""
    size = len(pixels)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, 0, 0, 0, 16, 0)
    palette = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor_stride = ((size * 4 + 31) // 32) * 4
    and_stride = ((size + 31) // 32) * 4
    xor_rows, and_rows = [], []
    for row in reversed(pixels):  # bottom-up
        nibbles = [0 if p is TRANSPARENT else p for p in row]
        packed = bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, size, 2))
        xor_rows.append(packed.ljust(xor_stride, b"\0"))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is TRANSPARENT else 0)
        and_rows.append(bits.to_bytes((size + 7) // 8, "big").ljust(and_stride, b"\0"))
    return header + palette + b"".join(xor_rows) + b"".join(and_rows)


def ico_file(images):
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    blobs = []
    for pixels in images:
        blob = ico_image(pixels)
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
        blobs.append(blob)
    return out + b"".join(blobs)


def rgba(pixels):
    out = bytearray()
    for row in pixels:
        for p in row:
            out += bytes((0, 0, 0, 0)) if p is TRANSPARENT else bytes(PALETTE[p] + (255,))
    return bytes(out)


def c_array(name, size, data):
    lines = ["const unsigned char %s[%d * %d * 4] = {" % (name, size, size)]
    for i in range(0, len(data), 16):
        lines.append("    " + ", ".join("%d" % b for b in data[i:i + 16]) + ",")
    lines.append("};")
    return "\n".join(lines)


def png_file(size, colour_type, raw):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def png(pixels, scale):
    """A scaled preview, for looking at the pictures."""
    raw = bytearray()
    for row in pixels:
        line = bytearray(b"\0")
        for p in row:
            line += (bytes((255, 0, 255)) if p is TRANSPARENT else bytes(PALETTE[p])) * scale
        raw += bytes(line) * scale
    return png_file(len(pixels) * scale, 2, raw)


def png_rgba(pixels):
    """The icon itself, transparent around the cube."""
    size = len(pixels)
    data = rgba(pixels)
    raw = bytearray()
    for y in range(size):
        raw += b"\0" + data[y * size * 4:(y + 1) * size * 4]
    return png_file(size, 6, raw)


# The sizes of the icon theme's application icons: 48 is the one every theme must
# have; the others spare the desktop a blurry scaling in menus, docks and switchers.
DESKTOP_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def desktop_icon(size):
    if size == 16:
        return draw(16, 2, False)
    return draw(size, 2 if size < 32 else 3, True, max(1, size // 32))


HEADER = """\
// Icon 101 for the Linux stand-in, made by tools/make_icon.py (do not edit; rerun it):
// the same pictures as res/velmorin.ico, as RGBA bytes, rows top to bottom.
#pragma once

extern const unsigned char kIcon101Rgba32[32 * 32 * 4];
extern const unsigned char kIcon101Rgba16[16 * 16 * 4];
"""


def main():
    big, small = draw(32, 3, True), draw(16, 2, False)
    res = os.path.join(ROOT, "res")
    with open(os.path.join(res, "velmorin.ico"), "wb") as f:
        f.write(ico_file([big, small]))
    with open(os.path.join(res, "velmorin.rc"), "w", newline="\r\n") as f:
        f.write('101 ICON "velmorin.ico"\n')
    with open(os.path.join(res, "icon101.h"), "w") as f:
        f.write(HEADER)
    with open(os.path.join(res, "icon101.cpp"), "w") as f:
        f.write("// Made by tools/make_icon.py (do not edit; rerun it).\n")
        f.write('#include "res/icon101.h"\n\n')
        f.write(c_array("kIcon101Rgba32", 32, rgba(big)) + "\n\n")
        f.write(c_array("kIcon101Rgba16", 16, rgba(small)) + "\n")
    for size in DESKTOP_SIZES:
        folder = os.path.join(ROOT, "packaging", "icons", "%dx%d" % (size, size))
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "velmorin.png"), "wb") as f:
            f.write(png_rgba(desktop_icon(size)))
    if len(sys.argv) == 3 and sys.argv[1] == "--preview":
        for pixels, label in ((big, "32"), (small, "16")):
            with open(os.path.join(sys.argv[2], "icon%s.png" % label), "wb") as f:
                f.write(png(pixels, 256 // len(pixels)))


if __name__ == "__main__":
    main()
