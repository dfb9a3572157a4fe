#!/usr/bin/python3
"""Writes the seeds of fuzz_exposure_text into corpus/exposure_text/: a
language byte, six doubles (steps of 100 us, nanoseconds, seconds, range
minimum and maximum, a value in its unit), a unit code byte, then the typed
text: /usr/bin/python3 tests/fuzz/MakeExposureTextSeeds.py
"""
import math
import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "exposure_text")


def seed(name, language, values, unit, typed):
    data = bytes([language]) + struct.pack("<6d", *values) + bytes([unit & 0xFF]) + typed
    with open(os.path.join(FOLDER, name + ".bin"), "wb") as f:
        f.write(data)


os.makedirs(FOLDER, exist_ok=True)
seed("ordinary_ja", 0, [3000, 1500000, 0.0005, 0.00002, 2.0, 12.25], 2, b"0.5")
seed("ordinary_en", 1, [10000, 800, 2.0, 0.00002, 2.0, 12.0005], 1, b" +1e-3xyz")
seed("not_finite", 0, [math.nan, math.inf, -math.inf, math.nan, math.inf, math.nan], 3, b"nan")
seed("negative", 1, [-3000, -1e9, -2.0, -5.0, -1.0, -12.25], -1, b"-0.25")
seed("huge", 0, [1e308, 1.7e308, 1e300, 1e-300, 1e308, 9.3e18], 0, b"1e999")
seed("zero_and_tiny", 1, [0.0, 5e-324, 0.0, 0.0, 0.0, 1e-7], 7, b".")
