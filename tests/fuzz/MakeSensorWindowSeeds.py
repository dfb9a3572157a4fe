#!/usr/bin/python3
"""Writes the seeds of fuzz_sensor_window into corpus/sensor_window/: the class
index, a byte whose low 3 bits pick the mode (0, 1, 2, 17, 3, 16, -1, 2^31-1)
and whose bit 7 asks for 16-bit output, x, width, y, height (four bytes each,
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


def header(cls, mode, x, width, y, height, wide=False):
    return bytes([cls, mode | (0x80 if wide else 0)]) + struct.pack("<iiii", x, width, y, height)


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
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
