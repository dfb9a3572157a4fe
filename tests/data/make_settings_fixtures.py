#!/usr/bin/env python3
"""Writes the settings and cross-line fixtures of tests/data (run from any folder).

The files stand for files written by the Windows edition of the program and
for the byte layout of the cross-line file; they are made here, independently
of the program's own writers.
"""
import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

WINDOWS_INI = """; settings written on Windows
[camera1]
 Type = 5 
device=2
Size.EH = 1280
SIZE.EV=1024
Color=-1
SensorTempOffsetC = 1.250000
[Filter1]
AIArea.l = 0.250000
MaskFile=C:\\Program Files\\ZorMeasure\\Default.msk
Gamma = 0x50
[Camera2]
Size.EH=320
[Option]
DotFilter.Threshold[0]=70000
Save.Base="Sample A"
[Measure]
lfFaceName=ＭＳ ゴシック
CrossPosFlg=0
[Scale]
m_ScaleCount=2
m_Scale.Select=1
Scale.Name_0=顕微鏡 10x
Scale.x_0=10.000000
Scale.Size.left_0=50
Scale.Size.right_0=150
Scale.Name_1=Stage
Scale.x_1=10.000000
Scale.y_1=4.000000
Scale.Unit_1=1
Scale.Da_1=3
Scale.Size.left_1=50
Scale.Size.right_1=150
Scale.Size.top_1=10
Scale.Size.bottom_1=10
[Window]
Window_Left=10
"""

SHIFT_JIS_INI = "[Scale]\nm_ScaleCount=1\nScale.Name_0=顕微鏡\n"


def crlf(text):
    return text.replace("\n", "\r\n")


def cross_line(x, y, pen, width, height, weight, italic, face, text, length=124, kind=11, face_bytes=None):
    font = struct.pack("<5i8B", height, 0, 0, 0, weight, italic, 0, 0, 128, 0, 0, 0, 0)
    font += face_bytes if face_bytes is not None else face.encode("utf-16-le").ljust(64, b"\0")
    slot = struct.pack("<iiddIi", length, kind, x, y, pen, width) + font + struct.pack("<I", text)
    assert len(slot) == 128
    return slot


FIRST = cross_line(120.5, 80.25, 0x0000FF, 2, 16, 0, 0, "MS UI Gothic", 0x00FF00)
SECOND = cross_line(-3.0, 1000.0, 0xFF0000, 1, -20, 700, 1, "Arial", 0x0000FF)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    write("settings_windows.ini", b"\xff\xfe" + crlf(WINDOWS_INI).encode("utf-16-le"))
    write("settings_shiftjis.ini", crlf(SHIFT_JIS_INI).encode("cp932"))
    write("crossline_two.dat", FIRST + SECOND)
    write("crossline_zero_slot.dat", FIRST + bytes(128) + SECOND)
    write("crossline_130.dat", FIRST + b"\x01\x02")
    damaged = b"".join([
        cross_line(1, 1, 0, 1, 16, 0, 0, "A", 0, length=200),
        cross_line(2, 2, 0, 1, 16, 0, 0, "B", 0, kind=5),
        cross_line(math.nan, 3, 0, 1, 16, 0, 0, "C", 0),
        cross_line(4, math.inf, 0, 1, 16, 0, 0, "D", 0),
        cross_line(5, 5, 0, 1, 16, 0, 0, "", 0, face_bytes=("W" * 32).encode("utf-16-le")),
        FIRST,
    ])
    write("crossline_damaged.dat", damaged)


if __name__ == "__main__":
    main()
