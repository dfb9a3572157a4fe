#!/usr/bin/python3
"""Writes the seeds of fuzz_usb2reply (register values, then operation
records of op, two arguments and a fault byte) into corpus/usb2reply/:
/usr/bin/python3 tests/fuzz/MakeUsb2Seeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NO_FAULT = 0xFF

# Operations as the target numbers them.
SENSOR_READ, SENSOR_WRITE, BOARD_READ, BOARD_WRITE, IO, DATA_BLOCK, TIMING, \
    REGISTER_BYTES, PLUG, FRAME, PAGED, REFUSALS = range(12)
SHORT, TIMEOUT, STALL, REFUSED, UNPLUG, UNPLUG_MID = range(1, 7)


def fault(pipe, kind, after=0):
    return pipe | kind << 2 | after << 5


def seed(records, header=bytes(range(0x30, 0x40))):
    body = b"".join(bytes([op, a, b, f]) for op, a, b, f in records)
    return header + body


# Every path once, as the golden table sends it.
GOLDEN = [
    (SENSOR_WRITE, 0x2B, 0x12, NO_FAULT), (SENSOR_READ, 0x2B, 0, NO_FAULT),
    (BOARD_READ, 0, 0x00, NO_FAULT), (BOARD_WRITE, 0xAA, 0x05, NO_FAULT),
    (IO, 7, 0, NO_FAULT), (DATA_BLOCK, 5, 0, NO_FAULT), (DATA_BLOCK, 4, 0, NO_FAULT),
    (TIMING, 75, 0, NO_FAULT), (REGISTER_BYTES, 0, 70, NO_FAULT), (FRAME, 3, 0, NO_FAULT),
    (PAGED, 0x72, 0, NO_FAULT), (REFUSALS, 0xFF, 0, NO_FAULT),
]


def main():
    out = os.path.join(HERE, "corpus", "usb2reply")
    os.makedirs(out, exist_ok=True)
    seeds = {"golden.bin": seed(GOLDEN)}
    for pipe in range(3):
        for kind in range(1, 7):
            for after in (0, 1):
                records = [(SENSOR_READ, 3, 0, fault(pipe, kind, after))]
                records += [(FRAME, 1, 0, fault(pipe, kind, after)), (PLUG, 0, 0, NO_FAULT)]
                records += [(BOARD_READ, 2, 1, NO_FAULT), (SENSOR_READ, 4, 0, NO_FAULT)]
                seeds["fault_p%d_k%d_a%d.bin" % (pipe, kind, after)] = seed(records)
    seeds["unplug_replug.bin"] = seed([(PLUG, 1, 0, NO_FAULT), (SENSOR_READ, 1, 0, NO_FAULT),
                                       (PLUG, 0, 0, NO_FAULT), (SENSOR_READ, 1, 0, NO_FAULT)])
    seeds["miscut_frames.bin"] = seed([(FRAME, 2, 0xC0, NO_FAULT), (FRAME, 2, 0x3F, NO_FAULT),
                                       (FRAME, 7, 0, NO_FAULT), (FRAME, 0, 0x80, NO_FAULT)])
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
