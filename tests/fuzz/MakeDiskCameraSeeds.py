#!/usr/bin/python3
"""Writes the seeds of fuzz_diskcamera into corpus/diskcamera/. The first byte
lays out the disks (bits 0-1: disks - 1, bits 2-5: which are cameras, bits
6-7: the unit opened); then each read takes a control byte (0 failed, 1 gone,
2 the identification sector followed by its ready bit, else the bytes that
follow) and each write one (0 failed, 1 gone, else done):
/usr/bin/python3 tests/fuzz/MakeDiskCameraSeeds.py

The model_*.bin seeds take one camera model down its paths (the seed's size
modulo 7 picks the model) and were recorded by RecordDiskCameraSeeds.cpp
(see its head for the build), each kept from the longest of three runs:
  model_rk64_chip_verified.bin     3 1 0x2C01 0 2 -1 0x3040=0x0041 0x301A=0x10DC
  model_rk64_never_confirms.bin    3 1 0x2C01 1 1 -1 0x3040=0x0041 0x301A=0x10DC
  model_rk64_other_chip.bin        3 1 0x1234 0 2 -1 0x3040=0xC041
  model_qh28_chip_mirrored.bin     1 1 0x2E00 0 2 -1 0x3040=0x8041 0x301A=0x10DC
  model_qh28_other_chip.bin        1 1 0x1234 0 2 -1 0x3040=0x0041
  model_qh32_chip.bin              2 1 0x1801 0 2 -1 32=0x8000 34=0x0011 35=0x0011
  model_qh32_other_chip.bin        2 0 0x1234 0 2 -1 32=0x80 34=0x11 35=0x11
  model_qp32_read_backs.bin        0 0 0 0 2 -1 0x3040=0xC041 0x301A=0x10DC 0x3044=0x0400
  model_pn35_frame.bin             4 1 0 0 1 -1
  model_nh47_first_half_tag5.bin   5 1 0 0 0 0x50   (a run whose seed ends in the mark)
  model_nh47_unknown_mark.bin      5 1 0 0 0 0x53   (the same)
  model_nh97_first_byte_200.bin    LAYOUT=13: 6 1 0 0 0 200
This script leaves them as they are.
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
