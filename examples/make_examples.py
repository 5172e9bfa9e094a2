#!/usr/bin/env python3
"""Writes the example drawings of this folder: small multi-sheet PDFs that look
like exported engineering drawings (a frame, a title block, a line drawing with
centre lines and dimensions, text in Helvetica), in mixed sheet formats.

Usage: python3 make_examples.py [folder]     (default: the folder of this script)

Only the Python standard library is used. The output is deterministic, so
running it again gives the same bytes. bench/peers.sh imports drawing_pdf()
to build its workload.
"""

import os
import sys
import zlib

MM = 72 / 25.4  # points per millimetre

# Sheet formats as drawn (width x height in mm): A4 upright, the others lying.
SHEET_FORMATS = {
    "A4": (210, 297),
    "A3": (420, 297),
    "A2": (594, 420),
    "A1": (841, 594),
    "A0": (1189, 841),
    "A4x3": (630, 297),
    "A4x4": (841, 297),
    "A3x3": (891, 420),
    "A2x3": (1261, 594),
    "A0x2": (1682, 1189),
}

EXAMPLES = {
    "bracket.pdf": ("BRACKET ASSEMBLY", ["A3", "A4", "A4"]),
    "gearbox.pdf": ("GEARBOX HOUSING", ["A1", "A4x3", "A4", "A3"]),
    "plate.pdf": ("MOUNTING PLATE", ["A4"]),
    "shaft.pdf": ("DRIVE SHAFT", ["A4x3", "A4x3"]),
}


def num(value):
    """A PDF number with at most two decimals and no trailing zeros."""
    text = "%.2f" % value
    return text.rstrip("0").rstrip(".") if "." in text else text


def text_escape(text):
    return text.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)")


class Canvas:
    """Collects page content in millimetres."""

    def __init__(self):
        self.ops = []

    def line_width(self, mm):
        self.ops.append("%s w" % num(mm * MM))

    def dash(self, pattern_mm):
        self.ops.append("[%s] 0 d" % " ".join(num(p * MM) for p in pattern_mm))

    def line(self, x1, y1, x2, y2):
        self.ops.append("%s %s m %s %s l S" % (num(x1 * MM), num(y1 * MM), num(x2 * MM), num(y2 * MM)))

    def rect(self, x, y, w, h):
        self.ops.append("%s %s %s %s re S" % (num(x * MM), num(y * MM), num(w * MM), num(h * MM)))

    def circle(self, cx, cy, r):
        k = 0.5523 * r  # Bezier control distance for a quarter circle
        p = lambda x, y: "%s %s" % (num(x * MM), num(y * MM))
        self.ops.append(
            "%s m %s %s %s c %s %s %s c %s %s %s c %s %s %s c S"
            % (p(cx + r, cy),
               p(cx + r, cy + k), p(cx + k, cy + r), p(cx, cy + r),
               p(cx - k, cy + r), p(cx - r, cy + k), p(cx - r, cy),
               p(cx - r, cy - k), p(cx - k, cy - r), p(cx, cy - r),
               p(cx + k, cy - r), p(cx + r, cy - k), p(cx + r, cy)))

    def text(self, x, y, size_mm, text):
        self.ops.append("BT /F1 %s Tf %s %s Td (%s) Tj ET"
                        % (num(size_mm * MM), num(x * MM), num(y * MM), text_escape(text)))

    def content(self):
        return ("\n".join(self.ops) + "\n").encode("latin-1")


def arrow_dimension(c, x1, x2, y, label):
    """A horizontal dimension line with arrow heads and its value above it."""
    c.line(x1, y, x2, y)
    for x, d in ((x1, 1), (x2, -1)):
        c.line(x, y, x + 3 * d, y + 1)
        c.line(x, y, x + 3 * d, y - 1)
    c.text((x1 + x2) / 2 - 3, y + 1.5, 3.5, label)


def draw_sheet(c, fmt, title, sheet, sheets):
    width, height = SHEET_FORMATS[fmt]
    # Frame: 20 mm binding margin on the left, 5 mm elsewhere.
    c.line_width(0.7)
    c.rect(20, 5, width - 25, height - 10)

    # Title block, 185 x 55 mm in the lower right corner.
    tx, ty = width - 5 - 185, 5
    c.rect(tx, ty, 185, 55)
    c.line_width(0.35)
    for col in (7, 17, 40, 55, 65):
        c.line(tx + col, ty, tx + col, ty + 55)
    for row in range(1, 11):
        c.line(tx, ty + row * 5, tx + 65, ty + row * 5)
    c.line(tx + 65, ty + 40, tx + 185, ty + 40)
    c.line(tx + 65, ty + 15, tx + 185, ty + 15)
    c.line(tx + 135, ty, tx + 135, ty + 40)
    c.line(tx + 135, ty + 25, tx + 185, ty + 25)
    c.line(tx + 155, ty + 25, tx + 155, ty + 40)
    for row, label in enumerate(("Appr.", "Check.", "Design.", "Drawn"), start=1):
        c.text(tx + 1, ty + row * 5 + 1.2, 2.5, label)
    c.text(tx + 70, ty + 45, 7, "VLM-%04d" % (sum(map(ord, title)) % 10000))
    c.text(tx + 70, ty + 25, 5, title)
    c.text(tx + 70, ty + 5, 3.5, "Vellumo example drawing")
    c.text(tx + 137, ty + 33, 3.5, "Scale")
    c.text(tx + 157, ty + 33, 3.5, "1:%d" % (1 if fmt == "A4" else 2))
    c.text(tx + 137, ty + 18, 3.5, "Sheet %d of %d" % (sheet, sheets))
    c.text(tx + 137, ty + 5, 3.5, "Format " + fmt)

    # The part: an outline with holes, centre lines and dimensions, scaled
    # to the free area above the title block.
    free_w, free_h = width - 35, height - 75
    pw, ph = free_w * 0.6, free_h * 0.6
    px, py = 30 + (free_w - pw) / 2, 65 + (free_h - ph) / 2
    c.line_width(0.7)
    c.rect(px, py, pw, ph)
    r = min(pw, ph) / 10
    for hx, hy in ((px + pw / 4, py + ph / 2), (px + 3 * pw / 4, py + ph / 2)):
        c.circle(hx, hy, r)
    c.line_width(0.25)
    c.dash([8, 2, 1, 2])
    c.line(px - 5, py + ph / 2, px + pw + 5, py + ph / 2)
    for hx in (px + pw / 4, px + 3 * pw / 4):
        c.line(hx, py + ph / 2 - r - 4, hx, py + ph / 2 + r + 4)
    c.dash([])
    c.line(px, py + ph + 2, px, py + ph + 12)
    c.line(px + pw, py + ph + 2, px + pw, py + ph + 12)
    arrow_dimension(c, px, px + pw, py + ph + 10, "%d" % round(pw * 2))
    c.text(25, height - 15, 5, "%s - sheet %d" % (title, sheet))


def drawing_pdf(title, sheet_formats):
    """A PDF of one page per sheet format; every page shares one font and
    one resource dictionary. Returns the file's bytes."""
    objects = {}  # number -> bytes of the object body
    count = len(sheet_formats)
    page_numbers = [5 + 2 * i for i in range(count)]
    objects[1] = b"<< /Type /Catalog /Pages 2 0 R >>"
    objects[2] = ("<< /Type /Pages /Kids [%s] /Count %d >>"
                  % (" ".join("%d 0 R" % n for n in page_numbers), count)).encode()
    objects[3] = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"
    objects[4] = b"<< /Font << /F1 3 0 R >> /ProcSet [/PDF /Text] >>"
    for i, fmt in enumerate(sheet_formats):
        width, height = SHEET_FORMATS[fmt]
        canvas = Canvas()
        draw_sheet(canvas, fmt, title, i + 1, count)
        data = zlib.compress(canvas.content(), 9)
        objects[page_numbers[i]] = (
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %s %s] /Resources 4 0 R /Contents %d 0 R >>"
            % (num(width * MM), num(height * MM), page_numbers[i] + 1)).encode()
        objects[page_numbers[i] + 1] = (
            b"<< /Length %d /Filter /FlateDecode >>\nstream\n" % len(data) + data + b"\nendstream")
    info = 5 + 2 * count
    objects[info] = ("<< /Title (%s) /Producer (Vellumo make_examples.py) >>"
                     % text_escape(title)).encode()

    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = {}
    for number in sorted(objects):
        offsets[number] = len(out)
        out += b"%d 0 obj\n" % number + objects[number] + b"\nendobj\n"
    xref = len(out)
    size = max(objects) + 1
    out += b"xref\n0 %d\n0000000000 65535 f \n" % size
    for number in range(1, size):
        out += b"%010d 00000 n \n" % offsets[number]
    out += (b"trailer\n<< /Size %d /Root 1 0 R /Info %d 0 R >>\nstartxref\n%d\n%%%%EOF\n"
            % (size, info, xref))
    return bytes(out)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    os.makedirs(folder, exist_ok=True)
    for name, (title, sheets) in EXAMPLES.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(drawing_pdf(title, sheets))
        print("%s: %s" % (name, ", ".join(sheets)))


if __name__ == "__main__":
    main()
