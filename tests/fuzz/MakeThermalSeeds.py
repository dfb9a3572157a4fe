#!/usr/bin/python3
"""Writes the seeds of fuzz_thermal into corpus/thermal/: a byte that picks the
first reading (0 KP73UV, 1 KN58, 2 G1467x, 3 GLUX9701, 4 IMX535, 5-8 IMX990-993,
9 RK94, 10 Q57ZELT, 11 the camera's EEPROM offset and FPGA die temperature),
then the controller's answers, each a status byte (odd fails) and a read's data
bytes: /usr/bin/python3 tests/fuzz/MakeThermalSeeds.py
"""
import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "thermal")


def ok(*data):
    return bytes([0, *data])


FAIL = bytes([1])


def main():
    os.makedirs(FOLDER, exist_ok=True)
    seeds = {
        # Strobes, idle, a result of 0x0500.
        "kp73_good.bin": bytes([0]) + ok() * 2 + ok(0) + ok(0x00) + ok(0x05) + ok(0) * 60,
        "kp73_busy.bin": bytes([0]) + ok() * 2 + ok(1) * 120,
        "kp73_failed_result.bin": bytes([0]) + ok() * 2 + ok(0) + ok(0x12) + FAIL + ok(0) * 20,
        # KN58: strobes, readable flag, 600 = 0x0258.
        "kn58_good.bin": bytes([1]) + ok() * 2 + ok(0) + ok(0x58) + ok(0x02) + ok(0) * 40,
        # G1467x: cooler on, commands, thermistor codes 0 and 0x0400 (no temperature).
        "g1467x_zero_code.bin": bytes([2]) + ok(1) + ok() * 3 + ok(0) + ok(0) + ok(1) + ok() * 3 + ok(0) + ok(4),
        "g1467x_good.bin": bytes([2]) + ok(1) + ok() * 3 + ok(0xF9) + ok(0x01) + ok(1) + ok() * 3 + ok(0xF9) + ok(1),
        # The IMX990 board word unreadable, then the latch path.
        "imx990_old_board.bin": bytes([5]) + FAIL * 10 + ok(0x40) + ok() + ok(0xF8) + ok(0x0F) + ok() + ok(0) * 20,
        "imx992_new_board.bin": bytes([7]) + ok(0x05, 0x01) + ok(0) * 10 + ok(0x90) + ok(0x01) + ok(0) * 20,
        # The Q57ZELT's board word, cooler on and samples.
        "q57zelt_samples.bin": bytes([10]) + ok(0x00, 0x01) + (ok(1) + ok(0x00) + ok(0x08)) * 24 + ok(0) * 8,
        # EEPROM 00 00 C0 3F (1.5), erased, and a die code 0xB000.
        "camera_offset.bin": bytes([11]) + ok(0) + ok(0) + ok(0xC0) + ok(0x3F) + ok(0x00) + ok(0xB0),
        "camera_erased.bin": bytes([11]) + ok(0xFF) * 4 + FAIL + ok(0) * 8,
        "camera_nan.bin": bytes([11]) + ok(0x01) + ok(0x00) + ok(0xC0) + ok(0x7F) + ok(0) * 8,
        "all_fail.bin": bytes([3]) + FAIL * 400,
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
