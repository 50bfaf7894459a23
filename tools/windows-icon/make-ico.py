#!/usr/bin/env python3
"""Draws the program's Windows icon from its one scalable picture: each size is rendered by
rsvg-convert and the sizes are put into one .ico. Below 256 px an entry is a 32-bit bitmap with
its transparency mask, which every version of Windows reads; the 256 px entry is the PNG itself,
as Windows keeps its large icons. The output depends only on the picture and the sizes."""

import argparse
import struct
import subprocess
import sys
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def render(rsvg_convert, svg, size):
    return subprocess.run([rsvg_convert, "-w", str(size), "-h", str(size), svg],
                          check=True, stdout=subprocess.PIPE).stdout


def png_chunks(png):
    if not png.startswith(PNG_SIGNATURE):
        sys.exit("make-ico: rsvg-convert did not write a PNG")
    at = len(PNG_SIGNATURE)
    while at + 8 <= len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        if at + 12 + length > len(png):
            sys.exit("make-ico: a PNG chunk runs past the file's end")
        yield kind, png[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def rgba_rows(png):
    """The rows of an 8-bit RGBA, non-interlaced PNG (what rsvg-convert writes), top row first."""
    header, data = None, b""
    for kind, body in png_chunks(png):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            data += body
    if header is None or header[2:] != (8, 6, 0, 0, 0):
        sys.exit("make-ico: expected an 8-bit RGBA PNG without interlacing, found IHDR %r" % (header,))
    width, height = header[0], header[1]
    raw = zlib.decompress(data)
    stride = width * 4
    if len(raw) != height * (stride + 1):
        sys.exit("make-ico: the PNG's pixel data has the wrong length")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = row[x - 4] if x >= 4 else 0
            up = previous[x]
            up_left = previous[x - 4] if x >= 4 else 0
            if kind == 1:
                row[x] = (row[x] + left) & 0xFF
            elif kind == 2:
                row[x] = (row[x] + up) & 0xFF
            elif kind == 3:
                row[x] = (row[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                row[x] = (row[x] + paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                sys.exit("make-ico: unknown PNG filter %d" % kind)
        rows.append(bytes(row))
        previous = row
    return width, height, rows


def bitmap_entry(png):
    """A BITMAPINFOHEADER, the BGRA pixels bottom-up and the AND mask (1 = transparent)."""
    width, height, rows = rgba_rows(png)
    pixels, mask = bytearray(), bytearray()
    mask_stride = ((width + 31) // 32) * 4
    for row in reversed(rows):
        bits = bytearray(mask_stride)
        for x in range(width):
            r, g, b, a = row[x * 4:x * 4 + 4]
            pixels += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0, len(pixels) + len(mask), 0, 0, 0, 0)
    return header + bytes(pixels) + bytes(mask)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--rsvg-convert", default="rsvg-convert")
    parser.add_argument("svg")
    parser.add_argument("ico")
    parser.add_argument("sizes", nargs="+", type=int)
    args = parser.parse_args()
    if any(size < 1 or size > 256 for size in args.sizes):
        sys.exit("make-ico: a Windows icon's sizes lie between 1 and 256 px")

    images = []
    for size in args.sizes:
        png = render(args.rsvg_convert, args.svg, size)
        images.append((size, png if size == 256 else bitmap_entry(png)))

    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries, bodies = b"", b""
    for size, body in images:
        side = 0 if size == 256 else size  # 0 stands for 256 in the one-byte field
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(body), offset)
        bodies += body
        offset += len(body)
    with open(args.ico, "wb") as out:
        out.write(directory + entries + bodies)


if __name__ == "__main__":
    main()
