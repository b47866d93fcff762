"""Writes a cairo surface as a small PNG: the pixels cairo's own writer
stores (8-bit RGB for opaque surfaces, straight RGBA otherwise), as an
indexed-colour image when at most 256 distinct colours make it exactly,
with the best zlib level. Decoding gives the same pixels as cairo's writer."""

import io
import struct
import sys
import zlib

import cairo

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def _chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def _chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def _recompressed(data):
    """cairo's PNG with its filtered rows deflated again at level 9."""
    out, idat = [SIGNATURE], b""
    for kind, body in _chunks(data):
        if kind == b"IDAT":
            idat += body
            continue
        if kind == b"IEND":
            out.append(_chunk(b"IDAT", zlib.compress(zlib.decompress(idat),
                                                     9)))
        out.append(_chunk(kind, body))
    return b"".join(out)


def _straight(pixel, opaque):
    """(r, g, b, a) of a native cairo pixel, unpremultiplied as cairo's
    writer does."""
    a = 255 if opaque else pixel >> 24
    r, g, b = (pixel >> 16) & 255, (pixel >> 8) & 255, pixel & 255
    if a == 0:
        return 0, 0, 0, 0
    if a < 255:
        r, g, b = ((c * 255 + a // 2) // a for c in (r, g, b))
    return r, g, b, a


def _indexed(surface):
    """The image as indexed colour, or None with more than 256 colours."""
    opaque = surface.get_format() == cairo.FORMAT_RGB24
    w, h, stride = (surface.get_width(), surface.get_height(),
                    surface.get_stride())
    words = memoryview(surface.get_data()).cast("I")
    if sys.byteorder != "little":
        return None
    per_row = stride // 4
    mask = 0x00FFFFFF if opaque else 0xFFFFFFFF
    rows = [[p & mask for p in words[y * per_row:y * per_row + w]]
            for y in range(h)] if opaque else \
        [words[y * per_row:y * per_row + w] for y in range(h)]
    colours = set()
    for row in rows:
        colours.update(row)
        if len(colours) > 256:
            return None
    palette = sorted(colours)
    index = {p: i for i, p in enumerate(palette)}
    entries = [_straight(p, opaque) for p in palette]
    raw = b"".join(b"\x00" + bytes(map(index.__getitem__, row))
                   for row in rows)
    depth_type = struct.pack(">IIBBBBB", w, h, 8, 3, 0, 0, 0)
    parts = [SIGNATURE, _chunk(b"IHDR", depth_type),
             _chunk(b"PLTE", b"".join(bytes(e[:3]) for e in entries))]
    if any(e[3] < 255 for e in entries):
        parts.append(_chunk(b"tRNS", bytes(e[3] for e in entries)))
    parts += [_chunk(b"IDAT", zlib.compress(raw, 9)), _chunk(b"IEND", b"")]
    return b"".join(parts)


def encode(surface):
    buffer = io.BytesIO()
    surface.write_to_png(buffer)
    best = _recompressed(buffer.getvalue())
    indexed = _indexed(surface)
    if indexed is not None and len(indexed) < len(best):
        best = indexed
    return best
