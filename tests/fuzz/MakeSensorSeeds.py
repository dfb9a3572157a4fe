#!/usr/bin/python3
"""Writes the seeds of fuzz_sensor_replies into corpus/sensor_replies/: a
class byte (the catalogue's order; bit 7 sets the vendor path of the MT9J001),
then the controller's answers, each a status byte (odd fails) and a read's
data bytes: /usr/bin/python3 tests/fuzz/MakeSensorSeeds.py
"""
import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "sensor_replies")
IMX174, QP29, KN58, PK28, MT9J001, IMX535, IMX990 = 9, 31, 33, 12, 3, 45, 28
NH32, MT9P001, RH24 = 5, 2, 13


def ok(*data):
    return bytes([0, *data])


FAIL = bytes([1])


def main():
    os.makedirs(FOLDER, exist_ok=True)
    seeds = {
        "imx174_all_good.bin": bytes([IMX174]) + ok(0) * 64,
        "qp29_busy_then_idle.bin": bytes([QP29]) + ok() + ok(0x90) * 3 + ok(0) + ok(0x42) + FAIL * 4 + ok(0) * 40,
        "kn58_window.bin": bytes([KN58]) + ok() + FAIL * 150 + ok(0) + ok(0x33) + ok(0) * 20,
        "pk28_reply.bin": bytes([PK28]) + ok() + ok() + ok(0) + ok() + ok(1) + ok(3) + ok(3) + ok() + ok(ord("O"), ord("K"), 6),
        "pk28_long_reply.bin": bytes([PK28]) + ok() * 2 + ok(0) + ok() + ok(1) + ok(200) + ok(64) + ok() + ok(*range(64)),
        "mt9j001_vendor.bin": bytes([MT9J001 | 0x80]) + ok(0x41, 0x02, 0, 0) * 8,
        "imx535_disagree.bin": bytes([IMX535]) + (ok() + ok(0) + ok() + ok(1) + ok(0) + ok() + ok(2)) * 6,
        "imx990_board_word.bin": bytes([IMX990]) + FAIL * 12 + ok(0x00, 0x40) + ok(0) * 30,
        "all_fail.bin": bytes([IMX174]) + FAIL * 40,
        "nh32_fpga63_fails_then_reads.bin": bytes([NH32]) + ok(0) * 8 + FAIL * 2 + ok(0x02) + ok() + ok(0xFF) + ok(),
        "mt9j001_clock_dividers.bin": bytes([MT9J001]) + ok(0, 4) * 12 + ok(0, 1) * 12 + ok(0, 3) * 12,
        "mt9p001_row_start_then_failed_read.bin": bytes([MT9P001]) + ok(0x80, 0x05) * 20 + ok() + FAIL * 3,
        "rh24_bracket.bin": bytes([RH24]) + ok(0, 0x10) * 20 + FAIL + ok(0, 0x11) * 10,
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
