#!/usr/bin/python3
"""Writes the seeds of fuzz_kez_replies (model byte, 24 register bytes, then
operation records of op, two arguments and a fault byte) into
corpus/kez_replies/:
/usr/bin/python3 tests/fuzz/MakeKezSeeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NO_FAULT = 0xFF

OPEN, WINDOW, EXPOSURE, GAIN, CLOCK, TRIGGER, MIRRORS, CORRUPT, DEPTH, PLUG, INFRARED = range(11)
SHORT, TIMEOUT, STALL, REFUSED, UNPLUG, UNPLUG_MID = range(1, 7)
MODELS = ["YH48", "HN78", "KP59", "QK24", "NP47", "QH32", "YH26", "QN93", "RP78", "YN47",
          "RH24", "RH43", "Y87UV", "Y73UV", "YH62", "Y29UV", "NH94", "QK43", "QN76", "RH47",
          "HN63", "NP36", "HN79", "Y26ZELT", "Y42ZELT", "PK74ZELT", "Y42REDE", "PK74ZELTTEC", "Q75"]


def fault(pipe, kind, after=0):
    return pipe | kind << 2 | after << 5


def seed(model, records, registers=bytes([0x13] + [0] * 23)):
    body = b"".join(bytes([op, a, b, f]) for op, a, b, f in records)
    return bytes([model]) + registers + body


EVERY = [
    (WINDOW, 2, 2, NO_FAULT), (WINDOW, 40, 17, NO_FAULT), (EXPOSURE, 3, 0xE8, NO_FAULT),
    (GAIN, 9, 0, NO_FAULT), (CLOCK, 2, 0, NO_FAULT), (TRIGGER, 1, 1, NO_FAULT),
    (MIRRORS, 1, 0, NO_FAULT), (CORRUPT, 3, 0x10, NO_FAULT), (DEPTH, 1, 0, NO_FAULT),
    (WINDOW, 0, 2, NO_FAULT), (OPEN, 0, 0, NO_FAULT), (OPEN, 1, 0, NO_FAULT),
]


def main():
    out = os.path.join(HERE, "corpus", "kez_replies")
    os.makedirs(out, exist_ok=True)
    seeds = {}
    for index, name in enumerate(MODELS):
        seeds[f"every_{name}.bin"] = seed(index, EVERY)
    for pipe in range(2):
        for kind in (SHORT, STALL, UNPLUG):
            records = [(WINDOW, 20, 9, fault(pipe, kind, 2)), (TRIGGER, 1, 1, fault(pipe, kind, 1)),
                       (PLUG, 0, 0, NO_FAULT), (OPEN, 0, 0, fault(pipe, kind, 3))]
            seeds[f"fault_p{pipe}_k{kind}.bin"] = seed(3 * pipe + kind % 3, records)
    seeds["unlisted_chip.bin"] = seed(0, EVERY, bytes([0x10] + [0xFF] * 23))
    # The kind-83 board: byte 1 the chip version (0x2E00 | bit 0, or the
    # register byte with bit 7), byte 2 register 2 (0x3006 unless bit 7),
    # byte 3 the lock bit per read, byte 4 the faulty frame requests.
    qn93 = MODELS.index("QN93")
    for name, head in {"earlier": [0x00, 0x00], "unknown": [0x01, 0x80], "other_chip": [0x81, 0x00]}.items():
        seeds[f"qn93_{name}.bin"] = seed(qn93, EVERY, bytes(head + [0xFF, 0x10] + [0] * 20))
    for lock in (0xEF, 0xFF):  # every_QN93 has the lock bit never set
        records = [(CLOCK, 1, 0, NO_FAULT), (CLOCK, 2, 0, fault(1, STALL, 5)), (WINDOW, 9, 3, fault(0, SHORT, 4))]
        seeds[f"qn93_lock_{lock:02x}.bin"] = seed(qn93, records, bytes([0x01, 0x00, lock, 0x24] + [0] * 20))
    # The infrared kinds: temperature words, firmware bytes, tag bytes and
    # cooler registers from the records' arguments, with and without faults.
    readings = [(INFRARED, 0x0F, 0xF8, NO_FAULT), (INFRARED, 0x00, 0xC8, fault(0, STALL, 1)),
                (INFRARED, 0x08, 0x00, fault(1, TIMEOUT, 2)), (INFRARED, 0xFF, 0x0F, NO_FAULT),
                (INFRARED, 0x01, 0x56, NO_FAULT), (OPEN, 0, 0, NO_FAULT), (INFRARED, 0x05, 0x26, NO_FAULT)]
    tag = [(INFRARED, i, ord(c), NO_FAULT) for i, c in enumerate("VAVI-V26")] + [(OPEN, 0, 0, NO_FAULT)]
    for name in ("Y26ZELT", "Y42ZELT", "PK74ZELT", "Y42REDE", "PK74ZELTTEC", "Q75"):
        seeds[f"infrared_{name}.bin"] = seed(MODELS.index(name), readings)
    seeds["infrared_Y26ZELT_tag.bin"] = seed(MODELS.index("Y26ZELT"), tag)
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
