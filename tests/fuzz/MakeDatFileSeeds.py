#!/usr/bin/python3
"""Writes the seed files of the defect-list fuzz target into corpus/datfile/.

Small defect lists of (int32 x, int32 y) pairs: listed neighbours, positions
outside the sensor and negative ones, a trailing partial pair, and more pairs
than the 16 x 12 sensor has pixels: /usr/bin/python3 tests/fuzz/MakeDatFileSeeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def pairs(points):
    return b"".join(struct.pack("<2i", x, y) for x, y in points)


def main():
    folder = os.path.join(HERE, "corpus", "datfile")
    os.makedirs(folder, exist_ok=True)
    files = {
        "neighbours.dat": pairs([(3, 4), (4, 4), (5, 4), (4, 5)]),
        "corners.dat": pairs([(0, 0), (15, 11), (0, 11), (15, 0)]),
        "outside.dat": pairs([(-1, 3), (16, 2), (2, 12), (-2147483648, 2147483647)]),
        "partial.dat": pairs([(7, 7)]) + b"\x01\x02\x03",
        "toolong.dat": pairs([(i % 16, i // 16) for i in range(193)]),
        "empty.dat": b"",
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
