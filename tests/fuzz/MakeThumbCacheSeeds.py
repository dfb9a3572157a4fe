#!/usr/bin/python3
"""Writes the seeds of the thumbnail-cache fuzz target into corpus/thumbcache/.

Cache files in the layout of "ThumbNail" (a 29-byte magic with its NUL, a
uint32 count, then per record a 372-byte header and a JPEG stream made with
Debian's Pillow): /usr/bin/python3 tests/fuzz/MakeThumbCacheSeeds.py
"""
import io
import os
import struct

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
MAGIC = b"ZORVIK THUMBNAILFILE VER2010\0"
OLDER_MAGIC = b"DV-GW THUMBNAILFILE VER2010\0\0"


def key(name):
    length = len(name)
    units = [ord(c) for c in name]  # names here are in the basic plane
    value = (length % 256) << 24
    value |= (units[0] & 0xFF) << 16 if length > 0 else 0
    value |= (units[1] & 0xFF) << 8 if length > 1 else 0
    value |= units[length - 5] & 0xFF if length >= 5 else 0
    return struct.unpack("<i", struct.pack("<I", value))[0]


def jpeg(size, colour):
    out = io.BytesIO()
    Image.new("RGB", size, colour).save(out, "JPEG", quality=80, progressive=True)
    return out.getvalue()


def stamp(i):
    """The reserved bytes of record i: what its picture was (size, then the
    modification and status-change times in ns) behind the tag "ZMS1"."""
    field = b"ZMS1" + bytes(4) + struct.pack("<qqq", 1000 + i, 1700000000123456789 + i, 1700000000987654321 + i)
    return field.ljust(124, b"\0")


def cache(records, magic=MAGIC, stamped=True):
    data = bytearray(magic + struct.pack("<I", len(records)))
    for i, (name, stream, measured) in enumerate(records):
        offset = len(data) + 372
        field = name.encode("utf-16-le") + b"\0\0"
        header = field.ljust(232, b"\0") + struct.pack("<iiii", offset, len(stream), key(name), measured)
        data += header + (stamp(i) if stamped else bytes(124)) + stream
    return bytes(data)


def main():
    folder = os.path.join(HERE, "corpus", "thumbcache")
    os.makedirs(folder, exist_ok=True)
    records = [
        ("a.jpg", jpeg((14, 10), (200, 30, 30)), 0),
        ("ab", jpeg((8, 12), (30, 200, 30)), 1),
        ("画像.png", jpeg((16, 9), (30, 30, 200)), 0),
    ]
    three = cache(records)
    seeds = {
        "three_records.bin": three,
        "foreign.bin": b"notes of someone else, not a cache\n",
        "version1000.bin": cache([("a.jpg", jpeg((14, 10), (1, 2, 3)), 0)],
                                 b"ZORVIK THUMBNAILFILE VER1000\0"),
        "truncated.bin": three[: len(three) - 40],
        "older_magic.bin": cache(records, OLDER_MAGIC),
        "unstamped.bin": cache(records, stamped=False),
        "cut_magic.bin": MAGIC[:11],
        "empty.bin": b"",
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
