#!/usr/bin/env python3
"""Writes the memory-card pictures "ngcbanner.tpl" (96 x 32) and "ngcicon.tpl" (32 x 32).

Each file is a texture palette file holding one RGB5A3 image and no palette, laid out as the card manager
reads it (big-endian):
  0   u32 version 2142000, u32 image count 1, u32 image table offset 12
  12  image table: u32 image header offset 32, u32 palette header offset 0
  32  image header (36 bytes): u16 height, u16 width, u32 format 5 (RGB5A3), u32 data offset 96,
      u32 wrap s, u32 wrap t, u32 min filter, u32 mag filter, f32 LOD bias, u8 edge LOD, u8 min LOD,
      u8 max LOD, u8 unpacked 0
  96  pixel data: 4 x 4-pixel tiles, left to right then top to bottom, 16 bits a pixel

Usage: make_card_pictures.py OUTPUT_DIR [OUTPUT_DIR ...]
"""
import os
import struct
import sys

VERSION = 2142000
FORMAT_RGB5A3 = 5
HEADER_OFFSET = 32
DATA_OFFSET = 96


def rgb5a3(r, g, b):
    """An opaque pixel: top bit set, five bits of each colour."""
    return 0x8000 | ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)


def tpl(width, height, pixel):
    out = bytearray()
    out += struct.pack(">III", VERSION, 1, 12)
    out += struct.pack(">II", HEADER_OFFSET, 0)
    out += bytes(HEADER_OFFSET - len(out))
    out += struct.pack(">HHII", height, width, FORMAT_RGB5A3, DATA_OFFSET)
    out += struct.pack(">IIIIfBBBB", 0, 0, 1, 1, 0.0, 0, 0, 0, 0)
    out += bytes(DATA_OFFSET - len(out))
    for ty in range(0, height, 4):
        for tx in range(0, width, 4):
            for y in range(ty, ty + 4):
                for x in range(tx, tx + 4):
                    out += struct.pack(">H", rgb5a3(*pixel(x, y)))
    return bytes(out)


def sky(y, height):
    t = y / max(1, height - 1)
    return (int(70 + 110 * t), int(130 + 90 * t), 235)


def house(x, y, left, ground, size):
    """Colour of a small house whose walls stand on `ground`, or None outside it."""
    wall_top = ground - size
    roof_top = wall_top - size // 2
    right = left + size
    if left <= x < right and wall_top <= y < ground:
        door = left + size // 2 - 1 <= x <= left + size // 2 and y >= ground - size // 2
        window = (left + 2 <= x <= left + 3) and (wall_top + 2 <= y <= wall_top + 3)
        if door:
            return (110, 60, 30)
        if window:
            return (250, 230, 120)
        return (235, 225, 200)
    if roof_top <= y < wall_top:
        half = (y - roof_top + 1)
        centre = left + size / 2
        if abs(x + 0.5 - centre) <= half + 1:
            return (190, 50, 40)
    return None


def icon(x, y):
    ground = 26
    if y >= ground:
        return (60, 160, 60)
    return house(x, y, 8, ground, 16) or sky(y, 32)


def banner(x, y):
    ground = 27
    if y >= ground:
        return (60, 160, 60)
    if (x - 84) ** 2 + (y - 7) ** 2 <= 16:
        return (255, 220, 60)
    for left in (6, 30):
        colour = house(x, y, left, ground, 14)
        if colour:
            return colour
    for trunk in (55, 66):
        if trunk <= x <= trunk + 1 and ground - 6 <= y < ground:
            return (100, 70, 40)
        if (x - trunk - 0.5) ** 2 + (y - (ground - 10)) ** 2 <= 18:
            return (40, 120, 50)
    return sky(y, 32)


def main(dirs):
    if not dirs:
        print(__doc__)
        return 2
    files = {"ngcbanner.tpl": tpl(96, 32, banner), "ngcicon.tpl": tpl(32, 32, icon)}
    for d in dirs:
        os.makedirs(d, exist_ok=True)
        for name, data in files.items():
            with open(os.path.join(d, name), "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
