#!/usr/bin/python3
"""Writes the seed files of the mask-file fuzz target into corpus/mask/.

Small mask files: two whole ones (one of an odd width, so that rows carry
padding), one cut inside its third plane and one with a size field one byte
off: /usr/bin/python3 tests/fuzz/MakeMaskSeeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def stride(width, bytes_per_pixel):
    return (width * bytes_per_pixel + 3) & ~3


def mask_file(width, height):
    sizes = [stride(width, 1) * height] * 2 + [stride(width, 2) * height] * 2
    header = b"ZORVIK MASK1000\0" + struct.pack("<6i", width, height, *sizes)
    planes = b""
    for n, size in enumerate(sizes):
        planes += bytes((i * 37 + n * 101) % 256 for i in range(size))
    return header + planes


def main():
    folder = os.path.join(HERE, "corpus", "mask")
    os.makedirs(folder, exist_ok=True)
    files = {
        "whole8x6.msk": mask_file(8, 6),
        "odd5x3.msk": mask_file(5, 3),
        "cut.msk": mask_file(7, 4)[:40 + 2 * 8 * 4 + 20],
    }
    wrong = bytearray(mask_file(6, 5))
    struct.pack_into("<i", wrong, 24, 6 * 5 + 1)
    files["wrongsize.msk"] = bytes(wrong)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
