#!/usr/bin/env python3
"""Draws the window's pictures: toolbar.bmp (one 16x16 picture per tool
button, magenta where the bar shows through) and vellumo.ico (a drawing
sheet). Run by hand after changing a picture; the results are committed."""
import os
import re
import struct

MAGENTA = (255, 0, 255)
INK = (40, 60, 110)
PAPER = (250, 250, 245)
RED = (200, 40, 40)
GREEN = (30, 140, 60)
BLUE = (40, 110, 200)
GREY = (120, 120, 120)


def blank(size, colour=MAGENTA):
    return [[colour] * size for _ in range(size)]


def rect(p, x0, y0, x1, y1, colour, fill=None):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            edge = x in (x0, x1) or y in (y0, y1)
            if edge:
                p[y][x] = colour
            elif fill:
                p[y][x] = fill


def line(p, x0, y0, x1, y1, colour):
    steps = max(abs(x1 - x0), abs(y1 - y0)) or 1
    for i in range(steps + 1):
        p[round(y0 + (y1 - y0) * i / steps)][round(x0 + (x1 - x0) * i / steps)] = colour


def sheet(p, x0=3, y0=1, x1=12, y1=14):
    rect(p, x0, y0, x1, y1, INK, PAPER)


def autoexit():  # a sheet and a door arrow out
    p = blank(16); sheet(p, 1, 1, 9, 14)
    line(p, 6, 8, 14, 8, RED); line(p, 11, 5, 14, 8, RED); line(p, 11, 11, 14, 8, RED)
    return p


def topmost():  # two windows, the front one on top
    p = blank(16); rect(p, 1, 5, 10, 14, GREY, PAPER); rect(p, 5, 1, 14, 10, INK, (200, 220, 250))
    line(p, 6, 2, 13, 2, INK)
    return p


def invisible():  # a dashed sheet
    p = blank(16)
    for x in range(3, 13, 2):
        p[1][x] = INK; p[14][x] = INK
    for y in range(1, 15, 2):
        p[y][3] = INK; p[y][12] = INK
    return p


def clear():  # a sheet crossed out
    p = blank(16); sheet(p); line(p, 2, 2, 13, 13, RED); line(p, 2, 13, 13, 2, RED)
    return p


def overwrite():  # a sheet with a pen
    p = blank(16); sheet(p, 1, 1, 10, 14); line(p, 6, 13, 14, 5, BLUE); line(p, 7, 13, 15, 5, BLUE)
    return p


def exesave():  # a folder
    p = blank(16); rect(p, 1, 5, 14, 13, INK, (240, 200, 90)); rect(p, 1, 3, 6, 5, INK, (240, 200, 90))
    return p


def split():  # one sheet into two
    p = blank(16); rect(p, 0, 3, 6, 12, INK, PAPER); rect(p, 9, 0, 15, 6, INK, PAPER)
    rect(p, 9, 9, 15, 15, INK, PAPER)
    return p


def merge():  # two sheets into one
    p = blank(16); rect(p, 0, 0, 6, 6, INK, PAPER); rect(p, 0, 9, 6, 15, INK, PAPER)
    rect(p, 9, 3, 15, 12, INK, PAPER)
    return p


def formats():  # sheets of three sizes
    p = blank(16); rect(p, 0, 8, 4, 15, INK, PAPER); rect(p, 5, 5, 9, 15, INK, PAPER)
    rect(p, 10, 1, 15, 15, INK, PAPER)
    return p


def start():  # a green triangle
    p = blank(16)
    for x in range(3, 14):
        half = (x - 3) * 7 // 11
        for y in range(7 - (7 - half), 8 + (7 - half) + 1):
            if 0 <= y < 16:
                p[y][x] = GREEN
    return p


# The pictures in the order of the window description's icon list, each
# drawn by the function of its name ("tiExeSave" by exesave).
OPTION_TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "window", "OptionTable.h")
ICONS = re.search(r"enum class ToolIcon \{(.*?)\}", open(OPTION_TABLE, encoding="utf-8").read(), re.S)
PICTURES = [globals()[name[2:].lower()] for name in re.findall(r"ti\w+", ICONS.group(1))
            if name != "tiNone"]


def bmp(pixels):
    height, width = len(pixels), len(pixels[0])
    row = width * 3
    pad = (4 - row % 4) % 4
    data = b"".join(
        b"".join(bytes((b, g, r)) for r, g, b in pixels[y]) + b"\0" * pad
        for y in reversed(range(height)))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 14 + len(header) + len(data), 0, 0, 54) + header + data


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


def ico(sizes):
    images = []
    for size in sizes:
        pixels = icon_picture(size)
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


strip = [sum((f()[y] for f in PICTURES), []) for y in range(16)]
open("toolbar.bmp", "wb").write(bmp(strip))
open("vellumo.ico", "wb").write(ico([16, 32, 48]))
