#!/usr/bin/env bash
# Makes the image files the decoder tests read. They are committed; run this only to make them again.
# Needs Debian's python3 with python3-pil, and imagemagick (for the YCCK JPEG).
set -euo pipefail
cd "$(dirname "$0")"

# PNGs are written chunk by chunk with zlib, so that every sample value and chunk is known exactly (no gAMA, no
# sRGB, no colour profile unless written here).
/usr/bin/python3 - <<'PYTHON'
import struct, zlib

def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)

def png(path, width, height, depth, colour, rows, palette=None, interlaced=False):
    """rows: a function (pass width, pass rows as (y, xs)) -> raw scanline bytes without the filter byte."""
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    compressor = zlib.compressobj(9)
    data = []
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
    for x0, y0, dx, dy in (passes if interlaced else [(0, 0, 1, 1)]):
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            data.append(compressor.compress(b'\0' + rows(y, xs)))
    data.append(compressor.flush())
    body = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr)
    if palette:
        body += chunk(b'PLTE', palette)
    body += chunk(b'IDAT', b''.join(data)) + chunk(b'IEND', b'')
    open(path, 'wb').write(body)

# A 33 KB palette PNG of 16384 x 16384 (268 megapixels): over the image budget.
png('bomb-16384-palette.png', 16384, 16384, 1, 3, lambda y, xs: bytes(len(xs) // 8), palette=b'\0\0\0\xff\xff\xff')
# 8000 x 8000 (64 megapixels): within the budget, 256 MB once decoded.
png('large-8000-palette.png', 8000, 8000, 1, 3, lambda y, xs: bytes(len(xs) // 8), palette=b'\0\0\0\xff\xff\xff')
# A 65535 x 1 grey strip: tiny, but wider than any drawing surface.
png('strip-65535x1.png', 65535, 1, 8, 0, lambda y, xs: bytes(x % 256 for x in xs))

# 16-bit grey without a gamma chunk: 0x0000, 0x7F7F, 0x8080, 0x80FF, 0xFFFF repeated along each row.
grey = [0x0000, 0x7F7F, 0x8080, 0x80FF, 0xFFFF]
png('grey16.png', 5, 2, 16, 0, lambda y, xs: b''.join(struct.pack('>H', grey[x]) for x in xs))

# 16-bit RGB, interlaced (Adam7), 13 x 11: each sample is b * 257 + d with |d| <= 100, so it reads as b in 8 bits.
def sample(x, y, c):
    b = (x * 17 + y * 23 + c * 71) % 256
    d = (x * 7 + y * 13 + c * 3) % 201 - 100
    return min(max(b * 257 + d, 0), 65535)
png('rgb16-interlaced.png', 13, 11, 16, 2, lambda y, xs: b''.join(struct.pack('>HHH', *(sample(x, y, c) for c in range(3))) for x in xs), interlaced=True)
PYTHON

# CMYK JPEGs: six 8 x 16 patches of ink (0 = none, 255 = full): cyan, magenta, yellow, black, none, and cyan 128
# with black 64. Pillow writes plain Adobe CMYK (transform 0, inverted samples); ImageMagick writes the same
# picture as Adobe YCCK (transform 2).
/usr/bin/python3 - <<'PYTHON'
from PIL import Image
inks = [(255, 0, 0, 0), (0, 255, 0, 0), (0, 0, 255, 0), (0, 0, 0, 255), (0, 0, 0, 0), (128, 0, 0, 64)]
image = Image.new('CMYK', (48, 16))
for i, ink in enumerate(inks):
    for x in range(8):
        for y in range(16):
            image.putpixel((i * 8 + x, y), ink)
image.save('cmyk-adobe.jpg', quality=100, subsampling=0)
image.save('/tmp/qv-cmyk-source.tif')
PYTHON
/usr/bin/convert /tmp/qv-cmyk-source.tif -quality 100 -sampling-factor 1x1 ycck-adobe.jpg
rm -f /tmp/qv-cmyk-source.tif
