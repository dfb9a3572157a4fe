#!/usr/bin/python3
"""Writes the seeds of fuzz_j5_camera into corpus/j5_camera/: a product byte
(index into the target's product list; the high nibble is the head's readout
orientation), a fault byte, the payload length a status packet announces
(u32, 0: the frame's own), the region in units of 8 pixels (width, height), then the replies of
the vendor requests, each a length byte and its bytes:
/usr/bin/python3 tests/fuzz/MakeJ5CameraSeeds.py
"""
import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "j5_camera")
PRODUCTS = [0x3100, 0x3020, 0x3150, 0x31E0, 0x3310, 0x32D0, 0x3042, 0x3180, 0x3200, 0x3090]
STALL_81 = 3 | (2 << 3)      # a stall on endpoint 0x81, at once
SHORT_81 = 2 | (2 << 3) | (1 << 5)  # a short transfer on 0x81, after one
UNPLUG_0 = 6 | (0 << 3) | (3 << 5)  # the device goes at the fourth vendor request


def seed(product, orientation=0, fault=0, payload=0, width=8, height=6, replies=()):
    data = bytes([PRODUCTS.index(product) | orientation << 4, fault])
    data += struct.pack("<I", payload) + bytes([width, height])
    for reply in replies:
        data += bytes([len(reply)]) + reply
    return data


def main():
    os.makedirs(FOLDER, exist_ok=True)
    info = bytes([0, 0, 0x50, 0x31, 0, 0, 0, 0]) + b"Y54ZELT".ljust(16, b"\0") + bytes([0x01, 0x11]) + bytes(38)
    seeds = {
        "plain_3100.bin": seed(0x3100),
        "y54_turned.bin": seed(0x3150, orientation=4),
        "y54_mirrored_ready.bin": seed(0x3150, orientation=2, replies=[info, bytes([22, 1])]),
        "mt9f002_chip.bin": seed(0x3020, replies=[bytes(64), bytes([0x2E, 0x01])]),
        "kp73_rows.bin": seed(0x31E0, orientation=3, width=5, height=7),
        "line_head.bin": seed(0x3310),
        "kn58.bin": seed(0x32D0, width=16, height=16),
        "aux_pipe.bin": seed(0x3042),
        "console_head.bin": seed(0x3180, replies=[bytes([1]), b"OK\r\n"]),
        "q57.bin": seed(0x3200),
        "kai.bin": seed(0x3090, fault=UNPLUG_0),
        "stalled.bin": seed(0x3100, fault=STALL_81),
        "short.bin": seed(0x3150, fault=SHORT_81),
        "payload_over.bin": seed(0x3100, payload=1 << 21),
        "payload_small.bin": seed(0x3150, payload=100),
        "big_region.bin": seed(0x3100, width=63, height=63),
        "long_replies.bin": seed(0x3100, replies=[bytes(range(200)), bytes([0xFF] * 64)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
