#!/usr/bin/python3
"""Writes the seeds of fuzz_exposure into corpus/exposure/: a class byte, the
timing members (pixel clock, line length, frame length, frame period value and
applied, line period applied, recorded exposure, ROI width and height, each 4
bytes little-endian), ROI mode, bit depth, trigger mode, trigger type and
short-exposure mode (a byte each), the requests (sensor units, 100 us units,
seconds as a double), then the controller's answers, each a status byte (odd
fails) and a read's data bytes: /usr/bin/python3 tests/fuzz/MakeExposureSeeds.py
"""
import os
import struct

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "exposure")

# Class numbers in the order of the sensor catalogue.
CLASSES = ["MT9F001", "MT9F002", "MT9P001", "MT9J001", "ICX274", "NH32", "QP34", "NP48", "IMX178",
           "IMX174", "IMX183", "IMX159", "PK28", "RH24", "Y54ZELT", "Q87ZELT", "Y87REDE", "YH43", "RK43",
           "YN59", "IMX264", "IMX252", "IMX265", "KP73UV", "IMX226", "Q57ZELT", "HN93", "G1467x",
           "IMX990", "IMX991", "IMX250", "QP29", "GLUX9701", "KN58", "IMX536", "IMX487", "IMX273", "RK94",
           "QH62", "KP76", "NP62", "IMX675", "IMX992", "PK92", "IMX993", "IMX535"]


def seed(name, clock=54545, line=2000, frame=1100, period=1100, applied=1100, line_period=489, recorded=100,
         width=1920, height=1080, mode=0, depth=8, trigger=0, kind=0, short=0, lines=500, units=100,
         seconds=0.01, answers=b"\x00" * 200):
    header = bytes([CLASSES.index(name)])
    header += struct.pack("<9i", clock, line, frame, period, applied, line_period, recorded, width, height)
    header += bytes([mode, depth, trigger, kind, short])
    header += struct.pack("<iId", lines, units, seconds)
    return header + answers


def main():
    os.makedirs(FOLDER, exist_ok=True)
    nan = float("nan")
    inf = float("inf")
    seeds = {
        "imx273_long.bin": seed("IMX273", lines=5000),
        "imx252_trigger.bin": seed("IMX252", trigger=1, depth=16),
        "imx535_trigger.bin": seed("IMX535", trigger=1, seconds=nan),
        "imx990_zero_clock.bin": seed("IMX990", clock=0, seconds=inf),
        "imx992_huge.bin": seed("IMX992", lines=-1, units=0xFFFFFFFF, seconds=1e300),
        "glux9701_short.bin": seed("GLUX9701", short=1, answers=b"\x00\x64\x00\x20\x00\x1f" * 30),
        "glux9701_trigger_fails.bin": seed("GLUX9701", trigger=1, answers=b"\x01" * 200),
        "kp73uv_getter.bin": seed("KP73UV", answers=b"\x00" * 10 + b"\x00\x01" * 120),
        "kn58_negative_clock.bin": seed("KN58", clock=-7, seconds=-inf),
        "np62_zero_line.bin": seed("NP62", line=0, frame=-5),
        "qh62_type3.bin": seed("QH62", kind=3, height=-200, lines=0x7FFFFFFF),
        "qh62_zero_frame.bin": seed("QH62", frame=0, lines=0x50000),
        "rk94_trigger.bin": seed("RK94", trigger=1, lines=-3),
        "qp29_one_second.bin": seed("QP29", clock=48000, units=10000),
        "nh32_longest.bin": seed("NH32", clock=60000, units=8191),
        "q57zelt_extremes.bin": seed("Q57ZELT", clock=-1, line=-2147483648, units=1),
        "imx226_negative.bin": seed("IMX226", clock=-54545, units=3),
        "pk92_all_fail.bin": seed("PK92", answers=b"\x01" * 50),
    }
    for name, data in seeds.items():
        with open(os.path.join(FOLDER, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
