#!/usr/bin/python3
"""Writes the seeds of fuzz_usb2frame (a 24-byte header of geometry, ring,
flags, unpack rule and region, then frame bytes) into corpus/usb2frame/:
/usr/bin/python3 tests/fuzz/MakeUsb2FrameSeeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

WIDE, FIELDS, MIRROR_H, MIRROR_V, DUAL_TAP, COLOR, AUTO_WHITE, SIMPLE = (1 << i for i in range(8))
IDENTITY, TEN, TWELVE = range(3)


def seed(raw_width, offset_x, active_width, raw_lines, offset_y, active_lines, ring, flags, unpack,
         region, frame=bytes(range(7, 250, 3)), yuv=0):
    header = struct.pack("<HhHHhHBBBB4h", raw_width, offset_x, active_width, raw_lines, offset_y,
                         active_lines, ring, flags, unpack, yuv, *region)
    assert len(header) == 24
    return header + frame


SEEDS = {
    # A small progressive 8-bit frame, grey and colour, each phase.
    "grey8.bin": seed(40, 4, 32, 30, 2, 24, 3, 0, IDENTITY, (0, 0, 31, 23)),
    "colour8.bin": seed(40, 4, 32, 30, 2, 24, 3, COLOR | AUTO_WHITE, IDENTITY, (1, 1, 30, 20)),
    "colour8_mirrors.bin": seed(40, 4, 32, 30, 2, 24, 3, COLOR | MIRROR_H | MIRROR_V, IDENTITY, (0, 1, 31, 22)),
    "simple8.bin": seed(40, 4, 32, 30, 2, 24, 3, COLOR | SIMPLE, IDENTITY, (2, 2, 29, 21)),
    # 16-bit transfers through each unpack rule.
    "wide_ten.bin": seed(36, 2, 30, 20, 1, 18, 2, WIDE | COLOR, TEN, (0, 0, 29, 17)),
    "wide_twelve.bin": seed(36, 2, 30, 20, 1, 18, 2, WIDE | COLOR | AUTO_WHITE, TWELVE, (3, 2, 20, 15)),
    "wide_identity.bin": seed(36, 2, 30, 20, 1, 18, 2, WIDE, IDENTITY, (0, 0, 29, 17)),
    # Dual tap, with and without mirror, odd width.
    "dual_tap.bin": seed(41, 5, 33, 22, 1, 20, 2, DUAL_TAP, IDENTITY, (0, 0, 32, 19)),
    "dual_tap_mirror.bin": seed(41, 5, 33, 22, 1, 20, 2, DUAL_TAP | MIRROR_H, IDENTITY, (0, 0, 32, 19)),
    # Two fields of a converter box, grey and luma-chroma, odd region width.
    "fields_grey.bin": seed(50, 6, 40, 26, 4, 20, 3, FIELDS, IDENTITY, (0, 0, 39, 39)),
    "fields_chroma.bin": seed(50, 6, 40, 26, 4, 20, 3, FIELDS | WIDE | COLOR, IDENTITY, (1, 0, 39, 38)),
    # Active lines that run on past their raw line: inside the transfer,
    # past it (a transfer of exactly 3 x 1024 samples; the last pixels are
    # 0), in 16-bit and with two taps, and an x offset counting back into
    # the line above the first.
    "past_line.bin": seed(40, 10, 32, 30, 2, 24, 3, 0, IDENTITY, (0, 0, 31, 23)),
    "past_transfer.bin": seed(512, 7, 512, 6, 0, 6, 2, COLOR, IDENTITY, (0, 0, 511, 5)),
    "past_transfer_wide.bin": seed(512, 7, 512, 6, 0, 6, 2, WIDE | COLOR, TEN, (1, 0, 511, 5)),
    "past_transfer_taps.bin": seed(512, 7, 511, 6, 0, 6, 2, DUAL_TAP, IDENTITY, (0, 0, 510, 5)),
    "offset_back.bin": seed(40, -30, 32, 30, 2, 24, 3, COLOR, IDENTITY, (0, 0, 31, 23)),
    # Refusals: the active area begins past the transfer or before the
    # frame, too few slots, lines past the frame.
    "begins_past_transfer.bin": seed(340, 700, 32, 2, 1, 1, 3, 0, IDENTITY, (0, 0, 31, 0)),
    "begins_before_frame.bin": seed(40, -81, 32, 30, 2, 24, 3, 0, IDENTITY, (0, 0, 31, 23)),
    "one_slot.bin": seed(40, 4, 32, 30, 2, 24, 1, 0, IDENTITY, (0, 0, 31, 23)),
    "negative_offset.bin": seed(40, 4, 32, 30, -3, 24, 3, 0, IDENTITY, (0, 0, 31, 23)),
    # Regions past the transfer, negative, empty.
    "region_past.bin": seed(40, 4, 32, 30, 2, 24, 3, COLOR, IDENTITY, (0, 0, 35, 40)),
    "region_negative.bin": seed(40, 4, 32, 30, 2, 24, 3, 0, IDENTITY, (-1, 0, 31, 23)),
    "region_empty.bin": seed(40, 4, 32, 30, 2, 24, 3, COLOR, IDENTITY, (5, 5, 4, 4)),
    # YCbCr lines (byte 15): the PK65's full-frame shape scaled down (line
    # length width + 524 in 16-bit words, its own start and tail, most of
    # them past the frame), and small starts and tails that fit.
    "yuv_pk65.bin": seed(100 + 524, 0, 100, 100, 0, 100, 2, WIDE | COLOR, IDENTITY, (0, 0, 99, 99),
                         bytes([128, 100, 128, 200]), 1),
    "yuv_small.bin": seed(64, 0, 40, 30, 0, 30, 2, WIDE | COLOR, IDENTITY, (0, 0, 39, 29),
                          bytes([90, 30, 200, 31]), 8),
    "yuv_grey_odd.bin": seed(64, 0, 39, 30, 0, 30, 2, WIDE, IDENTITY, (0, 0, 38, 29), bytes([1, 2, 3]), 3),
}


def main():
    out = os.path.join(HERE, "corpus", "usb2frame")
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
