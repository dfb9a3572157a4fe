#!/usr/bin/python3
"""Writes the seeds of fuzz_sensor_modes into corpus/sensor_modes/: the head
(0 KN58, 1 KP73UV, 2 IMX990, 3 IMX991, 4 IMX992, 5 IMX993; bit 7: trigger
mode 1 before), the operation byte (low 4 bits first, then high 4 bits, each
modulo 14), the argument byte, then the controller's answers, each a status
byte (odd fails) and a read's data bytes:
/usr/bin/python3 tests/fuzz/MakeSensorModesSeeds.py
"""
import os

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "sensor_modes")

KN58, KP73UV, IMX990, IMX991, IMX992, IMX993 = range(6)
(SET_TRIGGER, GET_TRIGGER, SET_HDR, GET_HDR, SET_HDR_EX, SET_RESET, GET_RESET, REG24, RESET_REQUIRED,
 RECOVER, SOFT_RESET, BOARD_INFO, OPTION_TRIGGER, STATUS) = range(14)


def head(cls, first, second, argument, triggered=False):
    return bytes([cls | (0x80 if triggered else 0), first | second << 4, argument])


def ok(*data):
    return bytes([0, *data])


FAIL = bytes([1])


def main():
    os.makedirs(FOLDER, exist_ok=True)
    seeds = {
        "kn58_trigger_answers.bin": head(KN58, SET_TRIGGER, GET_TRIGGER, 2) + ok(0) * 400,
        "kn58_trigger_silent.bin": head(KN58, SET_TRIGGER, STATUS, 2) + FAIL * 50 + ok(0) * 30,
        "kn58_hdr2_trigger3.bin": head(KN58, SET_HDR_EX, SET_TRIGGER, 0x23) + ok(0x6F) * 300,
        "kn58_global_reset.bin": head(KN58, SET_RESET, GET_RESET, 2) + ok(23, 0) + ok(0x5F) * 40,
        "kn58_recover.bin": head(KN58, RESET_REQUIRED, RECOVER, 0) + ok(4) + ok(9) + ok(0) * 20 + ok(1) + ok(3) + ok(1),
        "kn58_soft_reset.bin": head(KN58, SOFT_RESET, BOARD_INFO, 0) + FAIL * 3 + ok(0) * 4,
        "kn58_hdr_read.bin": head(KN58, GET_HDR, SET_HDR, 3) + ok() + ok(0) + ok(0x5F) + ok(0),
        "kp73uv_global_reset.bin": head(KP73UV, SET_RESET, GET_RESET, 2) + ok(30, 0) + ok() * 3 + ok(0) + ok(0x5F)
        + ok() + ok(0) + ok(0x31) + ok() * 4 + ok(0) + ok(0x31) + ok(0xD9) + ok() * 10,
        "kp73uv_busy.bin": head(KP73UV, GET_RESET, SET_HDR, 0) + ok() + ok(1) * 120,
        "kp73uv_no_nibble.bin": head(KP73UV, SET_RESET, GET_HDR, 1) + ok(30, 0) + ok() * 3 + ok(0) + ok(0x4F)
        + (ok() + ok(0) + ok(0x05)) * 5,
        "imx990_free_run.bin": head(IMX990, SET_TRIGGER, GET_TRIGGER, 1) + ok(0) * 200,
        "imx990_option.bin": head(IMX990, OPTION_TRIGGER, REG24, 2) + ok(0x00, 0x02) + ok(0) * 200,
        "imx991_reg24.bin": head(IMX991, REG24, OPTION_TRIGGER, 1) + ok(0x30, 0x01) + ok(0) + ok(0x40) + ok() + ok(0) * 100,
        "imx992_trigger.bin": head(IMX992, SET_TRIGGER, SET_HDR, 2, True) + ok(0) * 400,
        "imx993_hdr.bin": head(IMX993, SET_HDR, GET_HDR, 7) + ok() + ok(0x43) + ok() + ok() + ok(0x42),
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
