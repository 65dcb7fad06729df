#!/usr/bin/python3
"""Draws the cube's texture, data/textura.jpg: a 256 x 256 grid of tinted cells labelled
A1 to D4 (letters across, digits down), a coloured quarter disc in each corner, an arrow
and TOP at the top edge, and a fan of fine spokes in the middle that shows the texture
filtering and mip levels. Square and a power of two, so it fills a cube face unstretched
on every device.

Needs Pillow (Debian python3-pil; hence /usr/bin/python3). Run: tools/make_texture.py [OUT]
"""
import math
import os
import sys

from PIL import Image, ImageDraw

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SIZE = 256
CELLS = 4
CELL = SIZE // CELLS

# A 5 x 7 font for the few characters the labels use.
GLYPHS = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    "3": ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
}

CORNERS = {  # top-left, top-right, bottom-left, bottom-right
    (0, 0): (220, 30, 30), (1, 0): (30, 170, 40),
    (0, 1): (30, 60, 220), (1, 1): (240, 200, 20),
}


def text(draw, x, y, label, scale, colour):
    for ch in label:
        for row, bits in enumerate(GLYPHS[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    x0, y0 = x + col * scale, y + row * scale
                    draw.rectangle([x0, y0, x0 + scale - 1, y0 + scale - 1], fill=colour)
        x += 6 * scale


def cell_tint(cx, cy):
    """Pale colours that change across and down, so each cell differs from its mirror."""
    return (200 + 15 * cx, 200 + 12 * cy, 245 - 10 * (cx + cy))


def label_origin(cx, cy):
    """Cell centre, pushed inwards in the corner cells (clear of the discs) and outwards
    in the middle ones (clear of the fan)."""
    x, y = cx * CELL + CELL // 2, cy * CELL + CELL // 2
    edge_x, edge_y = cx in (0, CELLS - 1), cy in (0, CELLS - 1)
    push = 0
    if edge_x and edge_y:
        push = -12
    elif not edge_x and not edge_y:
        push = 8
    x += push if cx >= CELLS // 2 else -push
    y += push if cy >= CELLS // 2 else -push
    return x - 16, y - 10


def draw_cells(draw):
    for cy in range(CELLS):
        for cx in range(CELLS):
            x0, y0 = cx * CELL, cy * CELL
            draw.rectangle([x0, y0, x0 + CELL - 1, y0 + CELL - 1], fill=cell_tint(cx, cy))
            lx, ly = label_origin(cx, cy)
            text(draw, lx, ly, "ABCD"[cx] + "1234"[cy], 3, (40, 40, 60))
    for i in range(CELLS + 1):
        p = min(i * CELL, SIZE - 2)
        draw.rectangle([p, 0, p + 1, SIZE - 1], fill=(60, 60, 80))
        draw.rectangle([0, p, SIZE - 1, p + 1], fill=(60, 60, 80))


def draw_corners(draw):
    r = 34
    for (right, bottom), colour in CORNERS.items():
        cx, cy = right * (SIZE - 1), bottom * (SIZE - 1)
        draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=colour, outline=(20, 20, 20))


def draw_top_mark(draw):
    mid = SIZE // 2
    draw.polygon([(mid, 8), (mid - 14, 26), (mid + 14, 26)], fill=(200, 20, 20))
    draw.rectangle([mid - 5, 26, mid + 5, 40], fill=(200, 20, 20))
    text(draw, mid - 17, 44, "TOP", 2, (200, 20, 20))


def draw_spoke_fan(draw):
    """Alternating thin wedges converging on the centre: they blur into grey exactly
    where the mip levels and filters take over."""
    mid, r, spokes = SIZE / 2, 38, 32
    draw.ellipse([mid - r - 3, mid - r - 3, mid + r + 3, mid + r + 3], fill=(250, 250, 250),
                 outline=(40, 40, 40), width=2)
    for i in range(spokes):
        a0 = 2 * math.pi * i / spokes
        a1 = a0 + math.pi / spokes
        draw.polygon([(mid, mid), (mid + r * math.cos(a0), mid + r * math.sin(a0)),
                      (mid + r * math.cos(a1), mid + r * math.sin(a1))], fill=(30, 30, 90))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "data", "textura.jpg")
    image = Image.new("RGB", (SIZE, SIZE))
    draw = ImageDraw.Draw(image)
    draw_cells(draw)
    draw_corners(draw)
    draw_top_mark(draw)
    draw_spoke_fan(draw)
    image.save(out, "JPEG", quality=92, optimize=True)


if __name__ == "__main__":
    main()
