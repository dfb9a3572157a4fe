#!/usr/bin/python3
"""Writes the seeds of fuzz_sensor_window into corpus/sensor_window/: the class
index, a byte whose low 3 bits pick the mode (0, 1, 2, 17, 3, 16, -1, 2^31-1),
whose bit 6 asks for 16-bit output before the window and bit 7 after it, x, width, y, height (four bytes each,
low first), then the controller's answers, each a status byte (odd fails) and
a read's data bytes: /usr/bin/python3 tests/fuzz/MakeSensorWindowSeeds.py
"""
import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "sensor_window")

# Class indexes in the order of the sensor catalogue.
MT9F001, MT9F002, MT9P001, MT9J001 = 0, 1, 2, 3
IMX178, IMX183, IMX159, RH24, Y54ZELT = 8, 10, 11, 13, 14
KP73UV, IMX226, Q57ZELT, QP29, GLUX9701, KN58 = 23, 24, 25, 31, 32, 33
RK94, QH62, KP76, NP62, IMX675, PK92 = 37, 38, 39, 40, 41, 43
IMX174, IMX264, IMX252, IMX265, IMX990, IMX991, IMX250 = 9, 20, 21, 22, 28, 29, 30
IMX536, IMX487, IMX273, IMX992, IMX993, IMX535 = 34, 35, 36, 42, 44, 45
MODE17 = 3


def header(cls, mode, x, width, y, height, wide=False, wideFirst=False):
    flags = (0x80 if wide else 0) | (0x40 if wideFirst else 0)
    return bytes([cls, mode | flags]) + struct.pack("<iiii", x, width, y, height)


def ok(*data):
    return bytes([0, *data])


FAIL = bytes([1])
NEAR_LIMIT = 2**31 - 16


def main():
    os.makedirs(FOLDER, exist_ok=True)
    seeds = {
        "y54zelt_rounded.bin": header(Y54ZELT, 0, 1, 301, 3, 99) + ok() * 8,
        "y54zelt_wrapping.bin": header(Y54ZELT, 0, NEAR_LIMIT, 256, 0, 64),
        "rh24_window.bin": header(RH24, 0, 2, 638, 1, 479, True) + ok() * 12 + ok(0, 0x40) + ok() * 12,
        "mt9f001_half.bin": header(MT9F001, 1, 0, 1280, 0, 964) + ok() * 30 + ok(0x00, 0x41) + ok() * 30,
        "mt9f002_narrow.bin": header(MT9F002, 0, 32, 640, 8, 480) + ok(0) * 200,
        "mt9j001_quarter.bin": header(MT9J001, 2, 0, 1280, 0, 1280) + ok(0) * 100,
        "mt9p001_wrapping.bin": header(MT9P001, 0, NEAR_LIMIT, 640, 0, 64),
        "imx178_full.bin": header(IMX178, 0, 0, 3072, 0, 2048) + ok(0) * 60,
        "imx183_full_mode1.bin": header(IMX183, 1, 0, 5520, 0, 3680) + ok(0) * 20,
        "imx159_other_variant.bin": header(IMX159, 0, 0, 4672, 0, 3504) + ok(4) + ok(0) * 40,
        "imx159_small.bin": header(IMX159, 0, 0, 1552, 0, 700) + ok(4) + ok(0) * 120,
        "kp73uv_busy.bin": header(KP73UV, 0, 100, 300, 11, 201) + ok() * 2 + ok(1) * 120 + ok() * 6,
        "imx226_binning.bin": header(IMX226, 3, 8, 2048, 4, 500) + ok(0) * 60,
        "imx226_negative.bin": header(IMX226, 1, -8, 1000, 0, 500),
        "q57zelt_middle.bin": header(Q57ZELT, 0, 160, 320, 136, 240, True) + ok(0) * 60,
        "q57zelt_corner.bin": header(Q57ZELT, 0, 0, 320, 0, 240),
        "qp29_columns.bin": header(QP29, 0, 36, 400, 10, 200) + ok(0) * 60,
        "glux9701_bottom.bin": header(GLUX9701, 0, 0, 1280, 24, 1000, True) + ok(0) * 80,
        "kn58_silent.bin": header(KN58, 0, 0, 2048, 0, 100) + ok() * 2 + FAIL * 200,
        "kn58_answers.bin": header(KN58, 0, 0, 2048, 10, 300) + ok() * 2 + ok(0) + ok() * 5,
        "rk94_two_bytes.bin": header(RK94, 3, 0, 2048, 0, 2056) + ok(2) + ok() * 80,
        "rk94_largest.bin": header(RK94, 0, 0, 19568, 0, 12588) + ok(2) + ok() * 80,
        "qh62_window.bin": header(QH62, 0, 6, 600, 2, 100) + ok(1) + ok(0) * 80,
        "kp76_depth.bin": header(KP76, 0, 4, 400, 4, 200, True) + ok() * 40,
        "np62_window.bin": header(NP62, 0, 12, 1200, 2, 100) + ok() * 80,
        "imx675_mode0.bin": header(IMX675, 0, 2, 640, 2, 480) + ok(0) * 40,
        "pk92_as_passed.bin": header(PK92, 7, -5, 9999, 3, 7, True),
        "all_fail.bin": header(IMX226, 0, 0, 4000, 0, 3000) + FAIL * 300,
        "imx174_unaligned.bin": header(IMX174, 0, 3, 1001, 5, 801) + ok(0) * 60,
        "imx174_1056x950.bin": header(IMX174, 1, 0, 1056, 3, 950) + ok(0) * 60,
        "imx250_half_wide.bin": header(IMX250, 1, 0, 2448, 0, 2048, True, True) + ok(0) * 120,
        "imx264_2032.bin": header(IMX264, 0, 0, 2032, 0, 2048) + ok(0) * 80,
        "imx252_mode2.bin": header(IMX252, 2, 8, 1024, 16, 768) + ok(0) * 200,
        "imx265_wrapping.bin": header(IMX265, 0, NEAR_LIMIT, 256, 0, 64),
        "imx273_negative.bin": header(IMX273, 0, -8, 640, 0, 480),
        "imx273_mode17.bin": header(IMX273, MODE17, 0, 1440, 0, 1080, False, True) + ok(0) * 120,
        "imx487_window.bin": header(IMX487, 0, 16, 1024, 32, 512, True) + ok(0) * 200,
        "imx487_off_array.bin": header(IMX487, MODE17, 2816, 64, 0, 64),
        "imx536_mode1.bin": header(IMX536, 1, 0, 2848, 0, 2848, False, True) + ok(0) * 200,
        "imx535_window.bin": header(IMX535, 0, 16, 1024, 32, 512, True, True) + ok(0) * 300,
        "imx535_wide.bin": header(IMX535, 0, 16, 4096, 0, 512),
        "imx990_bottom.bin": header(IMX990, 0, 0, 1280, 8, 512) + ok(0) * 60,
        "imx991_half.bin": header(IMX991, 1, 0, 640, 0, 512, True) + ok(0) * 120,
        "imx992_half.bin": header(IMX992, 1, 0, 640, 0, 480, True, True) + ok(0) * 300,
        "imx993_window.bin": header(IMX993, 0, 8, 1024, 4, 512) + ok(0) * 40 + ok(5) + ok(0) * 200,
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
