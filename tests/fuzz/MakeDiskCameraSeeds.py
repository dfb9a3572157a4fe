#!/usr/bin/python3
"""Writes the seeds of fuzz_diskcamera into corpus/diskcamera/. The first byte
lays out the disks (bits 0-1: disks - 1, bits 2-5: which are cameras, bits
6-7: the unit opened); then each read takes a control byte (0 failed, 1 gone,
2 the identification sector followed by its ready bit, else the bytes that
follow) and each write one (0 failed, 1 gone, else done):
/usr/bin/python3 tests/fuzz/MakeDiskCameraSeeds.py
"""
import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "diskcamera")
FRAME = 40 * 30 + (512 - 40 * 30 % 512)  # one frame in whole sectors

IDENTIFIED = bytes([2, 0])
DONE = bytes([5])


def frame(stamp):
    return bytes([2, 1, 7]) + bytes((stamp + i) % 256 for i in range(FRAME))


def main():
    os.makedirs(FOLDER, exist_ok=True)
    opened = IDENTIFIED * 4  # constructor and Open: shared, then exclusive
    seeds = {
        "stream.bin": bytes([0x04]) + opened + DONE + frame(1) + frame(2) + bytes([2, 0]) * 3 + DONE * 4,
        "exclusive_read_fails.bin": bytes([0x04]) + IDENTIFIED + bytes([0]) + IDENTIFIED * 2,
        "start_gone.bin": bytes([0x04]) + opened + bytes([1]),
        "two_cameras_unit1.bin": bytes([0x4D]) + IDENTIFIED * 3 + IDENTIFIED * 3 + DONE + frame(9),
        "user_disks.bin": bytes([0x03]) + bytes(range(256)) * 4,
        "frame_gone.bin": bytes([0x04]) + opened + DONE + bytes([2, 1, 1]),
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
