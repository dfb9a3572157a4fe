#!/usr/bin/python3
"""Writes the seeds of fuzz_sensor_init into corpus/sensor_init/ (a class
byte in the catalogue's order, bit 7 for timestamped capture, then the
controller's answers, each a status byte, odd fails, and a read's data bytes)
and of fuzz_console_line into corpus/console_line/ (the caller's buffer size,
the resend limit, then the answers: every character read is an address write
and a one-byte read): /usr/bin/python3 tests/fuzz/MakeSensorInitSeeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CLASSES = ["MT9F001", "MT9F002", "MT9P001", "MT9J001", "ICX274", "NH32", "QP34", "NP48", "IMX178", "IMX174",
           "IMX183", "IMX159", "PK28", "RH24", "Y54ZELT", "Q87ZELT", "Y87REDE", "YH43", "RK43", "YN59", "IMX264",
           "IMX252", "IMX265", "KP73UV", "IMX226", "Q57ZELT", "HN93", "G1467x", "IMX990", "IMX991", "IMX250",
           "QP29", "GLUX9701", "KN58", "IMX536", "IMX487", "IMX273", "RK94", "QH62", "KP76", "NP62", "IMX675",
           "IMX992", "PK92", "IMX993", "IMX535"]
C = {name: i for i, name in enumerate(CLASSES)}


def ok(*data):
    return bytes([0, *data])


FAIL = bytes([1])


def char(c):
    """One console character: the address write, then the read."""
    return ok() + ok(ord(c) if isinstance(c, str) else c)


def line(text):
    return b"".join(char(c) for c in text)


def write(folder, seeds):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(path, name), "wb") as f:
            f.write(data)


def main():
    write("sensor_init", {
        "imx250_ready.bin": bytes([C["IMX250"]]) + ok(0, 0) + ok(0) + ok() + ok(0) * 80,
        "imx250_never_ready.bin": bytes([C["IMX250"]]) + FAIL * 400,
        "imx264_code_251.bin": bytes([C["IMX264"]]) + ok(0, 0) + ok(0) + ok() + ok(0) * 40 + ok(0xC0) + ok(62),
        "kn58_offset_nan.bin": bytes([C["KN58"]]) + ok(1) + ok() + ok() + ok(0) + ok() + ok(0, 0, 0xC0, 0x7F),
        "kn58_never.bin": bytes([C["KN58"]]) + ok(0) * 70,
        "kp73uv_variant.bin": bytes([C["KP73UV"]]) + ok(0) + ok() + ok(0x10) + ok(0) + ok() + ok(1) * 3 + ok(0),
        "glux_restarts.bin": bytes([C["GLUX9701"]]) + ok(1) + ok(0) + ok(0) + (ok(0) + ok(0) + ok()) * 5,
        "qp29_busy.bin": bytes([C["QP29"]]) + ok(0x91) * 299 + ok(0) + ok(0x12) * 10,
        "rk94_status.bin": bytes([C["RK94"]]) + ok(0) * 5 + ok(3) + ok() * 2 + ok(2),
        "kp76_partial.bin": bytes([C["KP76"]]) + ok() + (ok(1) * 3 + FAIL) * 4 + ok(7) * 80,
        "imx183_modes.bin": bytes([C["IMX183"] | 0x80]) + ok() * 200,
        "imx183_mode2.bin": bytes([C["IMX183"] + 2 * 46]) + ok() * 80,
        "mt9f002_aux.bin": bytes([C["MT9F002"]]) + ok(0) * 100 + ok(0x80) * 30,
        "mt9p001_1801.bin": bytes([C["MT9P001"]]) + ok() + ok(0x18, 0x01) + ok() * 8 + ok(0x18, 0x01) + ok() + ok(0, 0xE0),
        "g1467x_model.bin": bytes([C["G1467x"]]) + FAIL * 30,
        "np62.bin": bytes([C["NP62"]]) + ok() * 40,
        "all_fail.bin": bytes([C["IMX990"]]) + FAIL * 50,
    })
    write("console_line", {
        "ok.bin": bytes([16, 3]) + line("OK\r\n"),
        "cut_off.bin": bytes([8, 3]) + char("O") + char("K") + FAIL,
        "ng_ng_ok.bin": bytes([8, 3]) + line("x") + line("NG\r\n") * 2 + line("OK\r\n"),
        "long_line.bin": bytes([255, 1]) + line("a" * 260 + "\n"),
        "cr_at_the_end.bin": bytes([200, 1]) + line("b" * 254 + "\r"),
        "zero_size.bin": bytes([0, 0]) + line("0123456789\n"),
        "welcome.bin": bytes([32, 3]) + line("Welcome Debug Mode!\r\n") + line("Fpga Write   : 0x3C : 0x02\r\n"),
    })


if __name__ == "__main__":
    main()
