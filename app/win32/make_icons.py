#!/usr/bin/env python3
"""Draws the window's pictures: toolbar16.bmp, toolbar24.bmp and
toolbar32.bmp (one picture per tool button, 16, 24 and 32 pixels for 100, 150
and 200 per cent, 32-bit with their opacity) and vellumo.ico (a drawing sheet,
16 to 256 pixels). Run by hand after changing a picture; the results are
committed."""
import os
import re
import struct
import zlib

INK = (40, 60, 110)
PAPER = (250, 250, 245)
RED = (200, 40, 40)
GREEN = (30, 140, 60)
BLUE = (40, 110, 200)
GREY = (120, 120, 120)


SIZES = (16, 24, 32)
SAMPLES = 4  # per pixel and axis: the edges' opacity is the part of a pixel drawn


class Picture:
    """A tool button's picture, drawn on a grid of 16 x 16 units whatever its
    size in pixels: unit (x, y) is the pixel of the 16-pixel picture."""

    def __init__(self, size):
        self.size = size
        self.samples = size * SAMPLES
        self.unit = self.samples / 16
        self.cells = [[None] * self.samples for _ in range(self.samples)]

    def area(self, x0, y0, x1, y1, colour):  # units x0..x1, y0..y1, ends inside
        for y in range(round(y0 * self.unit), round((y1 + 1) * self.unit)):
            for x in range(round(x0 * self.unit), round((x1 + 1) * self.unit)):
                self.cells[y][x] = colour

    def __setitem__(self, at, colour):  # one unit: p[x, y] = colour
        self.area(at[0], at[1], at[0], at[1], colour)

    def covered(self, inside, colour):  # the samples whose centre (in units) is inside
        for y in range(self.samples):
            for x in range(self.samples):
                if inside((x + 0.5) / self.unit, (y + 0.5) / self.unit):
                    self.cells[y][x] = colour

    def pixels(self):  # rows of (r, g, b, a), the colour as drawn, a its coverage
        rows = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                drawn = [self.cells[y * SAMPLES + j][x * SAMPLES + i]
                         for j in range(SAMPLES) for i in range(SAMPLES)]
                drawn = [c for c in drawn if c]
                if not drawn:
                    row.append((0, 0, 0, 0))
                    continue
                r, g, b = (round(sum(c[k] for c in drawn) / len(drawn)) for k in range(3))
                row.append((r, g, b, round(255 * len(drawn) / SAMPLES ** 2)))
            rows.append(row)
        return rows


def rect(p, x0, y0, x1, y1, colour, fill=None):
    if fill:
        p.area(x0, y0, x1, y1, fill)
    p.area(x0, y0, x1, y0, colour)
    p.area(x0, y1, x1, y1, colour)
    p.area(x0, y0, x0, y1, colour)
    p.area(x1, y0, x1, y1, colour)


def line(p, x0, y0, x1, y1, colour):  # one unit wide, from the middle of unit to unit
    ax, ay, dx, dy = x0 + 0.5, y0 + 0.5, x1 - x0, y1 - y0
    length = dx * dx + dy * dy or 1

    def near(x, y):
        t = max(0, min(1, ((x - ax) * dx + (y - ay) * dy) / length))
        return (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= 0.25

    p.covered(near, colour)


def sheet(p, x0=3, y0=1, x1=12, y1=14):
    rect(p, x0, y0, x1, y1, INK, PAPER)


def autoexit(p):  # a sheet and a door arrow out
    sheet(p, 1, 1, 9, 14)
    line(p, 6, 8, 14, 8, RED); line(p, 11, 5, 14, 8, RED); line(p, 11, 11, 14, 8, RED)


def topmost(p):  # two windows, the front one on top
    rect(p, 1, 5, 10, 14, GREY, PAPER); rect(p, 5, 1, 14, 10, INK, (200, 220, 250))
    line(p, 6, 2, 13, 2, INK)


def invisible(p):  # a dashed sheet
    for x in range(3, 13, 2):
        p[x, 1] = INK; p[x, 14] = INK
    for y in range(1, 15, 2):
        p[3, y] = INK; p[12, y] = INK


def clear(p):  # a sheet crossed out
    sheet(p); line(p, 2, 2, 13, 13, RED); line(p, 2, 13, 13, 2, RED)


def overwrite(p):  # a sheet with a pen
    sheet(p, 1, 1, 10, 14); line(p, 6, 13, 14, 5, BLUE); line(p, 7, 13, 15, 5, BLUE)


def exesave(p):  # a folder
    rect(p, 1, 5, 14, 13, INK, (240, 200, 90)); rect(p, 1, 3, 6, 5, INK, (240, 200, 90))


def split(p):  # one sheet into two
    rect(p, 0, 3, 6, 12, INK, PAPER); rect(p, 9, 0, 15, 6, INK, PAPER)
    rect(p, 9, 9, 15, 15, INK, PAPER)


def merge(p):  # two sheets into one
    rect(p, 0, 0, 6, 6, INK, PAPER); rect(p, 0, 9, 6, 15, INK, PAPER)
    rect(p, 9, 3, 15, 12, INK, PAPER)


def formats(p):  # sheets of three sizes
    rect(p, 0, 8, 4, 15, INK, PAPER); rect(p, 5, 5, 9, 15, INK, PAPER)
    rect(p, 10, 1, 15, 15, INK, PAPER)


def start(p):  # a green triangle
    p.covered(lambda x, y: x >= 3 and abs(y - 8) <= 8 * (14 - x) / 11, GREEN)


# The pictures in the order of the window description's icon list, each
# drawn by the function of its name ("tiExeSave" by exesave).
OPTION_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window", "OptionTable.h")
ICONS = re.search(r"enum class ToolIcon \{(.*?)\}", open(OPTION_TABLE, encoding="utf-8").read(), re.S)
PICTURES = [globals()[name[2:].lower()] for name in re.findall(r"ti\w+", ICONS.group(1))
            if name != "tiNone"]


def bmp(pixels):  # 32 bits a pixel, the fourth its opacity
    height, width = len(pixels), len(pixels[0])
    data = b"".join(bytes((b, g, r, a)) for y in reversed(range(height)) for r, g, b, a in pixels[y])
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 54) + header + data


def strip(size):
    drawn = []
    for draw in PICTURES:
        p = Picture(size)
        draw(p)
        drawn.append(p.pixels())
    return [sum((picture[y] for picture in drawn), []) for y in range(size)]


def icon_picture(size):
    p = [[(0, 0, 0, 0)] * size for _ in range(size)]
    s = size / 32
    def px(x, y, c):
        for yy in range(int(y * s), max(int((y + 1) * s), int(y * s) + 1)):
            for xx in range(int(x * s), max(int((x + 1) * s), int(x * s) + 1)):
                if 0 <= xx < size and 0 <= yy < size:
                    p[yy][xx] = c + (255,)
    for y in range(2, 30):
        for x in range(5, 27):
            px(x, y, INK if x in (5, 26) or y in (2, 29) else PAPER)
    for y in range(22, 29):  # title block
        for x in range(14, 26):
            px(x, y, INK if x == 14 or y == 22 else PAPER)
    for i in range(12):  # a V drawn across the sheet
        px(9 + i // 2, 6 + i, RED); px(10 + i // 2, 6 + i, RED)
        px(22 - i // 2, 6 + i, RED); px(21 - i // 2, 6 + i, RED)
    return p


def png(pixels):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    size = len(pixels)
    rows = b"".join(b"\0" + b"".join(bytes(pixel) for pixel in row) for row in pixels)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def ico(sizes):  # 256 pixels as PNG, as Windows keeps them; the smaller as bitmaps
    images = []
    for size in sizes:
        pixels = icon_picture(size)
        if size == 256:
            images.append(png(pixels))
            continue
        data = b"".join(bytes((b, g, r, a)) for y in reversed(range(size)) for r, g, b, a in pixels[y])
        mask_row = ((size + 31) // 32) * 4
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        images.append(header + data + b"\0" * (mask_row * size))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


for size in SIZES:
    open(f"toolbar{size}.bmp", "wb").write(bmp(strip(size)))
open("vellumo.ico", "wb").write(ico([16, 24, 32, 48, 256]))
