#!/usr/bin/python3
"""Writes the seed files of the camera data fuzz target into corpus/cameradata/.

Texts for a request of the holes 0x2a and step7 with the given value
0x10 = 5: a good file, comments and blank lines, a hole filled twice, a
contradicted value, a wrong checksum, no final newline, CR LF line ends;
a whole register list with a repeated address and a read-modify-write; and
rows of the shapes the cameras' tables take (22- and 24-bit timing words by
address, base-table steps by register and value, a whole two-sequencer
table of 3072 address rows):
/usr/bin/python3 tests/fuzz/MakeCameraDataSeeds.py
"""
import os
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def signed(rows, newline="\n"):
    body = "".join(row + newline for row in rows)
    return (body + "crc32 %08x" % zlib.crc32(body.encode()) + newline).encode()


def main():
    folder = os.path.join(HERE, "corpus", "cameradata")
    os.makedirs(folder, exist_ok=True)
    files = {
        "good.txt": signed(["0x2a 3f", "step7 abcdef"]),
        "comments.txt": signed(["# camera data", "", "0x2A 0x3F  # register", "STEP7 0x00abcdef", "0x10 5"]),
        "twice.txt": signed(["0x2a 1", "step7 2", "0x2a 1"]),
        "contradicts.txt": signed(["0x2a 1", "step7 2", "0x10 6"]),
        "badcrc.txt": signed(["0x2a 1", "step7 2"]).replace(b"0x2a 1", b"0x2a 2"),
        "nonewline.txt": signed(["0x2a 1", "step7 2"])[:-1],
        "crlf.txt": signed(["0x2a 1", "step7 2"], "\r\n"),
        "empty.txt": b"",
        "list.txt": signed(["0x301a 10d0", "0x3100 1", "set0x3080 80", "0x301a 10d8"]),
        "timing_words.txt": signed(["0x2a 3f", "step7 3fffff", "0x10 5", "0x180 35001"]),
        "base_steps.txt": signed(["0x2a ffff", "step7.reg e", "step7 7c", "0x10 0x5"]),
        "sequencer_table.txt": signed(["0x%x %x" % (a, 0x1000 + (a & 0x7ff))
                                       for first in (0x8000, 0x8800) for a in range(first, first + 2048)
                                       if a & 3 != 3] + ["0x2a 1", "step7 2"]),
    }
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
