#!/usr/bin/python3
"""Writes the seeds of fuzz_discovery into corpus/discovery/: GUID texts, FX3
information blocks (64 bytes) and disk identities after them (vendor, model,
revision and serial, one a line): /usr/bin/python3 tests/fuzz/MakeDiscoverySeeds.py
"""
import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "discovery")


def block(product_id, text):
    data = bytearray(64)
    data[2:4] = struct.pack("<H", product_id)
    data[8:8 + len(text)] = text
    return bytes(data)


def main():
    os.makedirs(FOLDER, exist_ok=True)
    seeds = {
        "guid.txt": b"{328184C5-93E6-49B7-94B8-2ADA13AABB39}",
        "guid16.txt": "{328184c5-93e6-49b7-94b8-2ada13aabb39}".encode("utf-16-le"),
        "fx3_known.bin": block(0x3150, b"Y54ZELT"),
        "fx3_unknown_full_text.bin": block(0x1234, b"\xff" * 16) + b"ZORVIK\nUSB3.0_NH97\n1.00\n0001\n",
        "disk_camera.bin": bytes(64) + b"ZORVIK\nUSB3.0_QH32_RN83\n1.00\nA1\n",
        "disk_ds.bin": bytes(64) + b"ZORVIK\nUSB3.0_QH32\n1.00\nDS\n",
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
