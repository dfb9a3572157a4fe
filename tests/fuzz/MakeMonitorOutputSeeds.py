#!/usr/bin/python3
"""Writes the seeds of fuzz_monitoroutput into corpus/monitoroutput/: a kind
byte (120 + n), two bytes (low first) for each of the 32 registers the target
fills, four bytes of failing registers (bit i: register i), then 4-byte
control changes (operation, three arguments):
/usr/bin/python3 tests/fuzz/MakeMonitorOutputSeeds.py
"""
import os
import random
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "monitoroutput")
REGISTERS = [17, 18, 20, 22, 23, 24, 64, 66, 68, 70, 72, 74, 80, 82, 84, 86,
             88, 90, 96, 98, 100, 102, 145, 146, 148, 150, 151, 152, 162, 228, 24, 24]


def seed(kind, values=None, failing=(), changes=()):
    values = values or {}
    data = bytes([kind - 120])
    for reg in REGISTERS:
        data += struct.pack("<H", values.get(reg, 0))
    mask = 0
    for reg in failing:
        mask |= 1 << REGISTERS.index(reg)
    data += struct.pack("<I", mask)
    for change in changes:
        data += bytes(change)
    return data


EVERY_CONTROL = [(0, 5, 0xB8, 0x0B), (1, 6, 0x05, 0x00), (2, 0, 0x00, 0x04), (3, 0, 0, 0), (3, 1, 0, 0),
                 (4, 0, 0, 0), (5, 0, 0, 0), (4, 0, 0, 0), (6, 0, 0, 0), (7, 1, 0, 0), (7, 0, 0, 0),
                 (8, 0, 0, 0), (9, 0, 10, 11), (9, 1, 250, 5), (11, 1, 0, 0), (0, 3, 0xFF, 0x7F)]


def main():
    os.makedirs(FOLDER, exist_ok=True)
    rng = random.Random(69)
    seeds = {
        "first_zeroed": seed(120, changes=EVERY_CONTROL),
        "second_zeroed": seed(121, changes=EVERY_CONTROL),
        "first_unnamed_bits": seed(122, {82: 0x0078, 86: 0x00F8, 84: 0x00F8, 64: 0x7800, 88: 0x00F8},
                                   changes=EVERY_CONTROL),
        "first_figure_unreadable": seed(120, failing=[84], changes=EVERY_CONTROL),
        "first_flags_unreadable": seed(123, failing=[96, 162], changes=EVERY_CONTROL),
        "first_gain_unreadable": seed(125, {96: 1}, failing=[100], changes=EVERY_CONTROL),
        "second_index_bits": seed(128, {24: 0xFFF3, 152: 0x1234, 22: 0xFFFF}, failing=[150],
                                  changes=EVERY_CONTROL),
        "save_store_unreadable": seed(127, {162: 0x10}, failing=[228], changes=[(11, 1, 0, 0)]),
        "failing_later": seed(120, {162: 0x10}, changes=[(10, 18, 1, 0), (4, 0, 0, 0), (10, 28, 1, 0),
                                                         (7, 0, 0, 0), (11, 1, 0, 0)]),
        # A figure register with bits no field names stops reading: what the
        # camera holds keeps them.
        "figure_fails_later": seed(120, {74: 0x0601}, changes=[(10, 11, 1, 0), (0, 8, 0x10, 0)]),
    }
    for n in range(4):
        values = {reg: rng.randrange(0x10000) for reg in REGISTERS}
        changes = [tuple(rng.randrange(256) for _ in range(4)) for _ in range(24)]
        seeds["random_%d" % n] = seed(120 + rng.randrange(9), values, rng.sample(REGISTERS[:30], 3), changes)
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
