#!/usr/bin/env python3
# Writes the probe's test data as a C header: a small RGBA PNG, raw deflate
# and LZMA-alone encodings of one text, and the text itself.
import lzma
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)


def png(width, height):
    rows = b''
    for y in range(height):
        rows += b'\x00' + b''.join(bytes([x * 16, y * 20, (x * y) & 255, 255 - x * 8]) for x in range(width))
    header = struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b'')


def array(name, data):
    return 'static const unsigned char %s[] = {%s};\n' % (name, ','.join(str(byte) for byte in data))


text = b'firmware setup raw deflate probe ' * 40 + bytes(range(256))
raw = zlib.compressobj(9, zlib.DEFLATED, -15)
deflated = raw.compress(text) + raw.flush()
with open(sys.argv[1], 'w') as out:
    out.write(array('kPng', png(16, 12)))
    out.write(array('kDeflated', deflated))
    out.write(array('kText', text))
    out.write(array('kLzmaAlone', lzma.compress(text, format=lzma.FORMAT_ALONE)))
