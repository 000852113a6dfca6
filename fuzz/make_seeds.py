#!/usr/bin/env python3
"""Writes a small seed metafile for the metafile fuzz target, byte by byte:
pens, brushes (solid and hatched), shapes, Japanese text and a bitmap."""
import struct, sys

def rec(function, *words):
    return struct.pack('<IH', 3 + len(words), function) + struct.pack('<%dH' % len(words), *[w & 0xFFFF for w in words])

def text_words(b):
    if len(b) % 2:
        b += b'\0'
    return struct.unpack('<%dH' % (len(b) // 2), b)

records = []
records.append(rec(0x0103, 8))
records.append(rec(0x020B, 0, 0))
records.append(rec(0x020C, 1080, 1440))
records.append(rec(0x02FA, 0, 20, 0, 0x0000, 0x0000))            # pen
records.append(rec(0x012D, 0))
records.append(rec(0x02FC, 0, 0x00FF, 0x0000, 0))                # solid red brush
records.append(rec(0x012D, 1))
records.append(rec(0x0418, 500, 600, 100, 100))                  # ellipse
records.append(rec(0x02FC, 2, 0x0000, 0x00FF, 5))                # hatched brush
records.append(rec(0x012D, 2))
records.append(rec(0x0324, 3, 800, 100, 1400, 100, 1100, 600))   # polygon
records.append(rec(0x061C, 60, 60, 1000, 1400, 700, 900))        # round rect
records.append(rec(0x081A, 900, 700, 1000, 600, 1000, 1300, 700, 1000))  # pie
records.append(rec(0x0830, 900, 700, 1000, 600, 1000, 1300, 700, 1000))  # chord
records.append(rec(0x0817, 900, 700, 1000, 600, 1000, 1300, 700, 1000))  # arc
records.append(rec(0x0538, 2, 3, 3, 10, 10, 50, 10, 30, 40, 60, 60, 90, 60, 80, 90))
records.append(rec(0x0214, 1000, 10))
records.append(rec(0x0213, 1000, 1400))
records.append(rec(0x0325, 3, 10, 1000, 200, 900, 400, 1000))
face = 'ＭＳ Ｐゴシック'.encode('cp932').ljust(32, b'\0')
records.append(rec(0x02FB, 0xFF38, 0, 0, 0, 400, 0, 128 << 8, 0, 0, *text_words(face)))
records.append(rec(0x012D, 3))
records.append(rec(0x0209, 0x8000, 0))
t = '日本語'.encode('cp932')
records.append(rec(0x0521, len(t), *text_words(t), 750, 100))
records.append(rec(0x0A32, 800, 100, len(t), 0, *text_words(t)))
# The same text with the advance of every byte (handed over byte by byte).
records.append(rec(0x0A32, 850, 100, len(t), 0, *text_words(t), *([90] * len(t))))
# A viewport of the file's own, which the frame overrides.
records.append(rec(0x020D, 30, 40))
records.append(rec(0x020E, 1500, 1700))
# A Symbol font with a cell height, a width and an escapement.
symbol = b'Symbol'.ljust(32, b'\0')
records.append(rec(0x02FB, 120, 40, 450, 450, 700, 0x0101, 2 << 8, 0, 0, *text_words(symbol)))
records.append(rec(0x012D, 4))
records.append(rec(0x0521, 4, *text_words(b'\xa3\xb3D\xe6'), 300, 1200))
# A pattern brush of an 8 x 8 monochrome bitmap, filling a rectangle.
pattern = struct.pack('<IiiHHIIiiII', 40, 8, 8, 1, 1, 0, 32, 0, 0, 2, 0) + bytes([255, 255, 255, 0, 0, 0, 255, 0])
pattern += b''.join(bytes([0xF0 if y % 2 else 0x0F, 0, 0, 0]) for y in range(8))
records.append(rec(0x0142, 5, 0, *text_words(pattern)))
records.append(rec(0x012D, 5))
records.append(rec(0x041B, 1000, 1400, 900, 1100))
records.append(rec(0x001E))
records.append(rec(0x0127, 0xFFFF))
# A 2 x 2, 24-bit device-independent bitmap through StretchDIBits.
dib = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, 16, 0, 0, 0, 0) + bytes([0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 0, 0])
records.append(rec(0x0F43, 0x0020, 0x00CC, 0, 2, 2, 0, 0, 200, 200, 10, 10, *text_words(dib)))
records.append(rec(0x0000))
body = b''.join(records)
words = 9 + len(body) // 2
maxrec = max(struct.unpack('<I', r[:4])[0] for r in records)
placeable = struct.pack('<IHhhhhHI', 0x9AC6CDD7, 0, 0, 0, 1440, 1080, 1440, 0)
checksum = 0
for (w,) in struct.iter_unpack('<H', placeable):
    checksum ^= w
objects = sum(1 for r in records if struct.unpack('<H', r[4:6])[0] in (0x02FA, 0x02FC, 0x02FB, 0x0142))
header = struct.pack('<HHHIHIH', 1, 9, 0x0300, words, objects, maxrec, 0)
sys.stdout.buffer.write(placeable + struct.pack('<H', checksum) + header + body)
