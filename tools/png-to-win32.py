#!/usr/bin/env python3
"""Turns the artwork's 24-bit PNGs into the forms the Windows resources take: the front panel as
a 24-bit BMP (bitmap 136) and the icon as an icon file holding one 24-bit image (icon 128).
Byte for byte the same output for the same input: nothing of the moment goes in.

Usage: tools/png-to-win32.py bmp front_panel.png front_panel.bmp
       tools/png-to-win32.py ico icon.png icon.ico
"""
import struct
import sys
import zlib


def read_rgb_png(path):
    """Width, height and the rows (top first) of an 8-bit RGB, non-interlaced PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour == 2 and interlace == 0, f"{path}: expected 24-bit RGB"
    raw, stride, rows, previous = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            left = line[x - 3] if x >= 3 else 0
            up = previous[x]
            upper_left = previous[x - 3] if x >= 3 else 0
            if kind == 1:
                line[x] = (line[x] + left) & 0xFF
            elif kind == 2:
                line[x] = (line[x] + up) & 0xFF
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else up if pb <= pc else upper_left
                line[x] = (line[x] + predictor) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def dib_rows(width, rows):
    """Bottom-up BGR rows, each padded to a multiple of four bytes."""
    pad = b"\0" * (-width * 3 % 4)
    out = b""
    for row in reversed(rows):
        bgr = bytearray(row)
        bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
        out += bytes(bgr) + pad
    return out


def info_header(width, height, image_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, image_size, 2835, 2835, 0, 0)


def bmp(width, height, rows):
    pixels = dib_rows(width, rows)
    return (b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 14 + 40) +
            info_header(width, height, len(pixels)) + pixels)


def ico(width, height, rows):
    pixels = dib_rows(width, rows)
    mask = b"\0" * (((width + 31) // 32 * 4) * height)  # every pixel opaque
    image = info_header(width, height * 2, len(pixels) + len(mask)) + pixels + mask
    return (struct.pack("<HHH", 0, 1, 1) +
            struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0, 1, 24, len(image), 22) +
            image)


def main():
    form, source, target = sys.argv[1:4]
    width, height, rows = read_rgb_png(source)
    open(target, "wb").write({"bmp": bmp, "ico": ico}[form](width, height, rows))


if __name__ == "__main__":
    main()
