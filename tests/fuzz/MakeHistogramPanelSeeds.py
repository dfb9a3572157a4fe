#!/usr/bin/python3
"""Writes the seed files of the histogram panel fuzz target into corpus/histogram_panel/.

Each seed: colour, bit depth, frame width, array length, Min, Max, mouse x,
then counts. An 8-bit camera on a 255-column area, a 12-bit camera with its
last levels occupied, a 16-bit array shorter than its levels, an empty
histogram, a zero and a negative width, an inverted and an out-of-range range:
/usr/bin/python3 tests/fuzz/MakeHistogramPanelSeeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def seed(color, bits, width, length, lo, hi, x, counts):
    head = struct.pack("<bbhHiii", color, bits, width, length, lo, hi, x)
    return head + b"".join(struct.pack("<I", c) for c in counts)


def main():
    folder = os.path.join(HERE, "corpus", "histogram_panel")
    os.makedirs(folder, exist_ok=True)
    seeds = {
        "eight_bit": seed(0, 12, 255, 256, 64, 192, 100, [i % 7 for i in range(256)]),
        "twelve_bit_tail": seed(1, 12, 255, 4096, 0, 4096, 300, [0] * 4080 + [5] * 16),
        "short_array": seed(2, 16, 340, 256, 10, 65536, 170, [0xFFFFFFFF] * 256),
        "empty": seed(1, 10, 171, 1024, -1, -1, 0, []),
        "zero_width": seed(1, 14, 0, 64, 5, 5, -7, [1] * 64),
        "negative_width": seed(1, 13, -30, 16, 100, 2, 2147483647, [3] * 16),
        "out_of_range": seed(1, 99, 32767, 65535, -2147483648, 2147483647, -2147483648, [1, 2, 3]),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
