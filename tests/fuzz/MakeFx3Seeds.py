#!/usr/bin/python3
"""Writes the seeds of fuzz_fx3_table (shared device tables) and
fuzz_fx3_replies (fault, lengths, EEPROM bytes and vendor replies) into
corpus/fx3_table/ and corpus/fx3_replies/: /usr/bin/python3 tests/fuzz/MakeFx3Seeds.py
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
GUID = "{328184c5-93e6-49b7-94b8-2ada13aabb39}"


def entry(vendor, product, instance, path):
    text = path.encode("utf-16-le")[:520]
    return struct.pack("<HHi", vendor, product, instance) + text + bytes(520 - len(text))


def table(open_count, entries, count):
    body = b"".join(entries)
    body += entry(0, 0, -1, "") * (32 - len(entries))
    return struct.pack("<i", open_count) + body + struct.pack("<i", count)


def path(product, name):
    return "\\\\?\\usb#vid_fff3&pid_%04x#%s#%s" % (product, name, GUID)


def replies(fault, payload, request, serial, blocks):
    data = bytes([fault]) + struct.pack("<II", payload, request)
    data += serial.ljust(32, b"\0")[:32]
    for block in blocks:
        data += bytes([len(block)]) + block
    return data


def write(folder, seeds):
    os.makedirs(os.path.join(HERE, "corpus", folder), exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(HERE, "corpus", folder, name), "wb") as out:
            out.write(data)


def main():
    known = [entry(0xFFF3, 0x3100, 0, path(0x3100, "S1")), entry(0xFFF3, 0x3120, 0, path(0x3120, "2-2"))]
    unterminated = entry(0xFFF3, 0x3100, 0, "x" * 300)[:8] + ("x" * 260).encode("utf-16-le")
    write("fx3_table", {
        "empty.bin": table(0, [], 0),
        "two_known.bin": table(1, known, 2),
        "stale_first.bin": table(2, [entry(0xFFF3, 0x3100, 0, path(0x3100, "GONE"))] + known, 3),
        "count_33.bin": table(1, known, 33),
        "count_negative.bin": table(1, known, -1),
        "unterminated.bin": table(1, [unterminated], 1),
        "full.bin": table(1, [entry(0xFFF3, 0x3100, i, path(0x3100, "S%d" % i)) for i in range(32)], 32),
        "short.bin": b"\x01\x00\x00\x00\xf3\xff",
        # An open count at the integer limit: the next attach must not overflow it.
        "open_count_limit.bin": bytes.fromhex("ffffff7f00000000" "33ff30feff"),
    })
    info = bytes([0, 0, 0x00, 0x31, 0, 0, 0, 0]) + b"Y54ZELT".ljust(16, b"\0") + bytes(40)
    write("fx3_replies", {
        "plain.bin": replies(0, 3072, 100000, b"SERIAL-1", []),
        "long_serial.bin": replies(0, 4096, 4096, b"A" * 32, []),
        "ff_serial.bin": replies(0, 0, 0, b"\xff", []),
        "short_info.bin": replies(0, 3072, 16384, b"S", [b"\x01" * 10, info[:63]]),
        "long_blocks.bin": replies(0, 3072, 16384, b"S", [b"\x02" * 200, info + b"\x00" * 100]),
        "payload_over.bin": replies(0, (1 << 20) + 1, (1 << 20) + 1, b"S", []),
        "payload_huge.bin": replies(0, 0xFFFFFFFF, 0xFFFFFFFF, b"S", []),
        "stuck_read.bin": replies(1 | (2 << 3), 3072, 16384, b"S", []),
        "short_read.bin": replies(2 | (2 << 3) | (1 << 5), 3 * 0x80000, 16384, b"S", []),
        "stall_header.bin": replies(3 | (1 << 3), 3072, 16384, b"S", []),
        "refused_control.bin": replies(4, 3072, 16384, b"S", []),
        "unplug_read.bin": replies(6 | (2 << 3) | (1 << 5), 3 * 0x80000, 16384, b"S", []),
        "stuck_aux.bin": replies(1 | (3 << 3), 3072, 300, b"S", []),
    })


if __name__ == "__main__":
    main()
