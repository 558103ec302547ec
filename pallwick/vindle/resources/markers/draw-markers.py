#!/usr/bin/env python3
"""Draws the margin-marker pictures: 16 by 12 pixels, black drawing on white, as RGB PNGs.
Run from this folder to regenerate them."""
import struct, zlib

W, H = 16, 12

def png(name, inside):
    rows = b''
    for y in range(H):
        rows += b'\0' + b''.join(b'\0\0\0' if inside(x + 0.5, y + 0.5) else b'\xff\xff\xff'
                                 for x in range(W))
    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data
                + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff))
    with open(name + '.png', 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', W, H, 8, 2, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))

def rounded(x, y, x0, y0, x1, y1, r):
    if not (x0 <= x <= x1 and y0 <= y <= y1):
        return False
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

png('marker-circle', lambda x, y: (x - 8) ** 2 + (y - 6) ** 2 <= 25)
png('marker-roundedrect', lambda x, y: rounded(x, y, 1, 1, 15, 11, 3))
png('marker-arrow', lambda x, y: (1 <= x <= 9 and 4 <= y <= 8) or (9 <= x <= 15 and abs(y - 6) <= 15 - x))
png('marker-smallrect', lambda x, y: 4 <= x <= 12 and 3 <= y <= 9)
png('marker-shortarrow', lambda x, y: (5 <= x <= 9 and 4 <= y <= 8) or (9 <= x <= 14 and abs(y - 6) <= 14 - x))
png('marker-downarrow', lambda x, y: (6 <= x <= 10 and 0 <= y <= 6) or (6 <= y <= 12 and abs(x - 8) <= 12 - y))
png('marker-minus', lambda x, y: 2 <= x <= 14 and 5 <= y <= 7)
png('marker-plus', lambda x, y: (2 <= x <= 14 and 5 <= y <= 7) or (7 <= x <= 9 and 0 <= y <= 12))
