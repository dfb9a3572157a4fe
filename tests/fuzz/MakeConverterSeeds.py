#!/usr/bin/python3
"""Writes the seeds of fuzz_converter (decoder register values of both
boxes, then operation records of op, two arguments and a fault byte) into
corpus/converter/:
/usr/bin/python3 tests/fuzz/MakeConverterSeeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NO_FAULT = 0x80
FIXED = 0x80  # the operation goes to the fixed box

# Operations as the target numbers them.
GET_STANDARD, GET_SAMPLING, GET_CHANNEL, PICTURE, READ_REG, WRITE_REG, \
    SET_STANDARD, SET_SAMPLING, SET_CHANNEL, SET_BYTE = range(10)
SHORT, TIMEOUT, STALL, REFUSED = range(4)


def fault(pipe, kind, after=0):
    return pipe | kind << 1 | after << 3


def reg_args(reg):
    """The two argument bytes that give register number reg (-512..511)."""
    word = (reg << 6) & 0xFFFF
    return word & 0xFF, word >> 8


def seed(records, header=bytes([0, 0x80, 0x80, 0, 0x80, 0x40, 0, 0] * 2)):
    body = b"".join(bytes([op, a, b, f]) for op, a, b, f in records)
    return header + body


def main():
    out = os.path.join(HERE, "corpus", "converter")
    os.makedirs(out, exist_ok=True)
    seeds = {}
    # Every operation once on each box, as the golden table sends it.
    golden = []
    for box in (0, FIXED):
        golden += [(box | SET_STANDARD, 1, 0, NO_FAULT), (box | SET_SAMPLING, 0, 0, NO_FAULT),
                   (box | SET_CHANNEL, 4, 0, NO_FAULT), (box | GET_CHANNEL, 0, 0, NO_FAULT),
                   (box | SET_BYTE, 136, 0x85, NO_FAULT), (box | GET_STANDARD, 0, 0, NO_FAULT),
                   (box | GET_SAMPLING, 0, 0, NO_FAULT), (box | PICTURE, 0, 200 >> 2, NO_FAULT),
                   (box | READ_REG, *reg_args(15), NO_FAULT), (box | READ_REG, *reg_args(200), NO_FAULT),
                   (box | WRITE_REG, *reg_args(200), NO_FAULT), (box | READ_REG, *reg_args(256), NO_FAULT),
                   (box | WRITE_REG, *reg_args(-1), NO_FAULT), (box | SET_STANDARD, 7, 0, NO_FAULT),
                   (box | SET_CHANNEL, 0xFF, 0, NO_FAULT)]
    seeds["golden.bin"] = seed(golden)
    # Each fault on each pipe in the middle of a multi-step operation.
    for pipe in (0, 1):
        for kind in (SHORT, TIMEOUT, STALL, REFUSED):
            for after in (0, 1, 2):
                records = [(SET_SAMPLING, 1, 0, fault(pipe, kind, after)),
                           (GET_STANDARD, 0, 0, fault(pipe, kind, after)),
                           (GET_CHANNEL, 0, 0, fault(pipe, kind, after)),
                           (FIXED | GET_SAMPLING, 0, 0, fault(pipe, kind, after)),
                           (GET_SAMPLING, 0, 0, NO_FAULT)]
                seeds["fault_p%d_k%d_a%d.bin" % (pipe, kind, after)] = seed(records)
    # Replies of every odd byte the decoder could give.
    odd = []
    for value in (0x00, 0x0C, 0x0D, 0x8F, 0xFF):
        odd += [(SET_BYTE, 40, value, NO_FAULT), (SET_BYTE, 136, value ^ 0x80, NO_FAULT),
                (SET_BYTE, 32, value, NO_FAULT), (SET_BYTE, 0, value, NO_FAULT),
                (GET_STANDARD, 0, 0, NO_FAULT), (GET_SAMPLING, 0, 0, NO_FAULT), (GET_CHANNEL, 0, 0, NO_FAULT)]
    seeds["odd_replies.bin"] = seed(odd, header=bytes(range(0xF0, 0x100)))
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
