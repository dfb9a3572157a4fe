#!/usr/bin/python3
"""Writes the seeds of fuzz_roic into corpus/roic/: byte streams from the
board as chunks (two bytes of length, little-endian, then the bytes): one
frame in one piece, two frames and a few bytes more in uneven pieces, a
short answer, empty chunks: /usr/bin/python3 tests/fuzz/MakeRoicSeeds.py
"""
import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "roic")
FRAME = 8192


def stream(length, seed):
    return bytes((i * 7 + seed) & 0xFF for i in range(length))


def chunks(data, sizes):
    out = bytearray()
    at = 0
    for size in sizes:
        out += struct.pack("<H", size) + data[at:at + size]
        at += size
    return bytes(out)


def main():
    os.makedirs(FOLDER, exist_ok=True)
    two = stream(2 * FRAME + 5, 3)
    seeds = {
        "one_frame.bin": chunks(stream(FRAME, 1), [FRAME]),
        "two_frames_uneven.bin": chunks(two, [1001, 1, 2500, 7, 3000, 1, 1682, FRAME, 5]),
        "short_answer.bin": chunks(stream(3001, 5), [3001]),
        "empty_chunks.bin": chunks(stream(FRAME - 1, 9), [0, FRAME - 1, 0]),
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
