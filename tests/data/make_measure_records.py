#!/usr/bin/python3
"""Writes the measurement-record fixtures of tests/data/measure_records from
the record layout alone (Python struct, little-endian). The tests build the
same objects in the program and compare its bytes with these files.

Object values: kind k with point count n (COUNTS), point i = (k*100 + i +
0.25, k*10 - i*0.5 + 1/3), result i = k + i/7, unit k % 4, pen colour
0x00112233 + k, pen width k + 1, label font height -16, weight 400,
charset 128, face "MS UI Gothic", text colour 0x00ABCDEF - k, label point i
= (i*3.5 + k, -2.25*i), label flag i = i % 2, text TEXT."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "measure_records")
COUNTS = {0: 2, 1: 3, 2: 5, 3: 4, 4: 4, 5: 4, 6: 3, 7: 4, 8: 3, 9: 3, 10: 4,
          11: 1, 12: 3, 13: 1, 14: 3}
TEXT = "測定 text ✓"

# kind: (point count field, points, unit, results, label points, label flags,
# text); counts as functions of n.
FIXED = lambda c: (lambda n: c)
PER = lambda n: n
LAYOUT = {
    0: (True, FIXED(3), True, FIXED(3), FIXED(0), FIXED(0), False),
    1: (True, FIXED(5), True, FIXED(4), FIXED(0), FIXED(0), False),
    2: (True, PER, True, PER, PER, PER, False),
    3: (True, PER, True, PER, PER, PER, False),
    4: (True, FIXED(10), True, FIXED(3), FIXED(5), FIXED(5), False),
    5: (True, lambda n: n + 1, True, FIXED(1), FIXED(0), FIXED(1), False),
    6: (True, FIXED(5), True, FIXED(4), FIXED(0), FIXED(0), False),
    7: (True, FIXED(4), True, FIXED(1), FIXED(0), FIXED(0), False),
    8: (True, lambda n: n + 1, True, FIXED(1), FIXED(0), FIXED(0), False),
    9: (True, PER, True, FIXED(1), FIXED(0), FIXED(0), False),
    10: (True, FIXED(8), True, FIXED(1), FIXED(0), FIXED(0), False),
    11: (False, FIXED(1), False, FIXED(0), FIXED(0), FIXED(0), False),
    12: (True, FIXED(3), False, FIXED(0), FIXED(0), FIXED(0), False),
    13: (False, FIXED(1), False, FIXED(0), FIXED(0), FIXED(0), True),
    14: (True, PER, True, PER, PER, PER, False),
}
SIZES = {0: lambda n: 188, 1: lambda n: 228, 2: lambda n: 116 + 44 * n,
         3: lambda n: 116 + 44 * n, 4: lambda n: 400, 5: lambda n: (n + 9) * 16,
         6: lambda n: 228, 7: lambda n: 188, 8: lambda n: 16 * n + 140,
         9: lambda n: 16 * n + 124, 10: lambda n: 252, 11: lambda n: 124,
         12: lambda n: 160, 13: lambda n: 2172, 14: lambda n: 116 + 44 * n}


def style(k):
    face = "MS UI Gothic".encode("utf-16-le").ljust(64, b"\0")
    font = struct.pack("<5i8B", -16, 0, 0, 0, 400, 0, 0, 0, 128, 0, 0, 0, 0) + face
    assert len(font) == 92
    return struct.pack("<Ii", 0x00112233 + k, k + 1) + font + struct.pack("<I", 0x00ABCDEF - k)


def record(k):
    n = COUNTS[k]
    has_count, points, unit, results, labels, flags, text = LAYOUT[k]
    body = struct.pack("<i", k)
    if has_count:
        body += struct.pack("<i", n)
    for i in range(points(n)):
        body += struct.pack("<2d", k * 100 + i + 0.25, k * 10 - i * 0.5 + 1 / 3)
    if unit:
        body += struct.pack("<i", k % 4)
    for i in range(results(n)):
        body += struct.pack("<d", k + i / 7)
    body += style(k)
    for i in range(labels(n)):
        body += struct.pack("<2d", i * 3.5 + k, -2.25 * i)
    for i in range(flags(n)):
        body += struct.pack("<i", i % 2)
    if text:
        body += TEXT.encode("utf-16-le").ljust(2048, b"\0")
    assert len(body) == SIZES[k](n), (k, len(body))
    return struct.pack("<i", len(body)) + body


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    os.makedirs(HERE, exist_ok=True)
    for k in COUNTS:
        write("kind%02d.rec" % k, record(k))
    # A block of every kind, the counted points among them.
    order = [0, 1, 2, 3, 4, 5, 14, 6, 7, 8, 9, 10, 11, 12, 13]
    area = b"".join(record(k) for k in order)
    write("all_kinds.mes", b"\xff\xfe" + area + b"_MES1200" + struct.pack("<I", len(area)))
    write("all_kinds_wide.mes",
          b"\xff\xfe" + area + "_MES1200".encode("utf-16-le") + struct.pack("<I", len(area)))
    # A cross line alone, saved with append in mode 3.
    write("crossline_append.mes", b"\xff\xfe" + record(11) + b"_MES1200" + struct.pack("<I", 128))
    # Mode 1 and 2 of a line: decimals 3, unit 1 (mm), first row number 5,
    # results 12.25, 3.5 and -7.125.
    name = "距離 - 二点間"
    for mode, sep in ((1, "\t"), (2, ",")):
        lines = "".join("%d%s%s%s%s%.3f%smm\r\n" % (5 + i, sep, name + axis, sep, "", value, sep)
                        for i, (axis, value) in enumerate((("", 12.25), ("X:", 3.5), ("Y:", -7.125))))
        write("line_mode%d.txt" % mode, b"\xff\xfe" + lines.encode("utf-16-le"))


if __name__ == "__main__":
    main()
