#!/usr/bin/python3
"""Writes the seeds of fuzz_usb2reply (register values, then operation
records of op, two arguments and a fault byte) into corpus/usb2reply/:
/usr/bin/python3 tests/fuzz/MakeUsb2Seeds.py
"""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
NO_FAULT = 0xFF

# Operations as the target numbers them.
SENSOR_READ, SENSOR_WRITE, BOARD_READ, BOARD_WRITE, IO, DATA_BLOCK, TIMING, \
    REGISTER_BYTES, PLUG, FRAME, PAGED, REFUSALS, PROGRAMME, SCHEME_READ = range(14)
# The scheme reads (a % 3): the status block, a byte at a 16-bit address
# (b & 1: 0x3818, else 0x3703), the mode byte after writing b.
STATUS_BLOCK, ADDRESS16_BYTE, MODE_BYTE = range(3)
# Programmes and the chip versions the target sets (b % 4; b is register 253).
PROG_A, PROG_B, PROG_C, PROG_C_ALL, PROG_D, PROG_K = range(6)
CHIP_1611, CHIP_1621, CHIP_1800, CHIP_1801 = range(4)
SHORT, TIMEOUT, STALL, REFUSED, UNPLUG, UNPLUG_MID = range(1, 7)


def fault(pipe, kind, after=0):
    return pipe | kind << 2 | after << 5


def seed(records, header=bytes(range(0x30, 0x40))):
    body = b"".join(bytes([op, a, b, f]) for op, a, b, f in records)
    return header + body


# Every path once, as the golden table sends it.
GOLDEN = [
    (SENSOR_WRITE, 0x2B, 0x12, NO_FAULT), (SENSOR_READ, 0x2B, 0, NO_FAULT),
    (BOARD_READ, 0, 0x00, NO_FAULT), (BOARD_WRITE, 0xAA, 0x05, NO_FAULT),
    (IO, 7, 0, NO_FAULT), (DATA_BLOCK, 5, 0, NO_FAULT), (DATA_BLOCK, 4, 0, NO_FAULT),
    (TIMING, 75, 0, NO_FAULT), (REGISTER_BYTES, 0, 70, NO_FAULT), (FRAME, 3, 0, NO_FAULT),
    (PAGED, 0x72, 0, NO_FAULT), (REFUSALS, 0xFF, 0, NO_FAULT),
]


def main():
    out = os.path.join(HERE, "corpus", "usb2reply")
    os.makedirs(out, exist_ok=True)
    seeds = {"golden.bin": seed(GOLDEN)}
    for pipe in range(3):
        for kind in range(1, 7):
            for after in (0, 1):
                records = [(SENSOR_READ, 3, 0, fault(pipe, kind, after))]
                records += [(FRAME, 1, 0, fault(pipe, kind, after)), (PLUG, 0, 0, NO_FAULT)]
                records += [(BOARD_READ, 2, 1, NO_FAULT), (SENSOR_READ, 4, 0, NO_FAULT)]
                seeds["fault_p%d_k%d_a%d.bin" % (pipe, kind, after)] = seed(records)
    seeds["unplug_replug.bin"] = seed([(PLUG, 1, 0, NO_FAULT), (SENSOR_READ, 1, 0, NO_FAULT),
                                       (PLUG, 0, 0, NO_FAULT), (SENSOR_READ, 1, 0, NO_FAULT)])
    seeds["miscut_frames.bin"] = seed([(FRAME, 2, 0xC0, NO_FAULT), (FRAME, 2, 0x3F, NO_FAULT),
                                       (FRAME, 7, 0, NO_FAULT), (FRAME, 0, 0x80, NO_FAULT)])
    # Chip versions and revisions: register 253 = b, chip = b % 4, so
    # 0xE3 is chip 0x1801 with revision 7, 0xC3 revision 6, 0xE2 chip 0x1800.
    for name, prog, b in (("prog_c_1621", PROG_C, 0xE1), ("prog_c_1611", PROG_C, 0xE0),
                          ("prog_call_1621", PROG_C_ALL, 0xE1), ("prog_d_1801_rev7", PROG_D, 0xE3),
                          ("prog_d_1801_rev6", PROG_D, 0xC3), ("prog_d_1800_rev7", PROG_D, 0xE2),
                          ("prog_a", PROG_A, 0), ("prog_b", PROG_B, 0), ("prog_k_1801", PROG_K, 0xE7)):
        seeds[name + ".bin"] = seed([(PROGRAMME, prog, b, NO_FAULT)])
    # A revision read whose reply fails, and a programme cut by an unplug.
    seeds["prog_d_reply_short.bin"] = seed([(PROGRAMME, PROG_D, 0xE3, fault(1, SHORT, 1))])
    seeds["prog_d_unplug_mid.bin"] = seed([(PROGRAMME, PROG_D, 0xE3, fault(0, UNPLUG, 7)),
                                           (PLUG, 0, 0, NO_FAULT), (PROGRAMME, PROG_D, 0xE3, NO_FAULT)])
    # Read-modify-write replies: read a readout register, write it changed,
    # read it back (the trigger and mirror bits).
    seeds["rmw_trigger_mirror.bin"] = seed([(SENSOR_READ, 30, 0, NO_FAULT), (SENSOR_WRITE, 30, 0x81, NO_FAULT),
                                            (SENSOR_READ, 30, 0, NO_FAULT), (SENSOR_READ, 32, 0, fault(1, TIMEOUT)),
                                            (SENSOR_WRITE, 32, 0xC0, NO_FAULT), (SENSOR_READ, 32, 0, NO_FAULT)])
    # The YK83's status block, the NH82's reads of 0x3703 and 0x3818, the
    # mode bytes of the RK64 and HN72 trigger (bit 5) with and without faults.
    seeds["status_block.bin"] = seed([(SCHEME_READ, STATUS_BLOCK, 0, NO_FAULT),
                                      (SCHEME_READ, STATUS_BLOCK, 0, fault(1, SHORT)),
                                      (SCHEME_READ, STATUS_BLOCK, 0, fault(1, TIMEOUT, 1))])
    seeds["nh82_reads.bin"] = seed([(SCHEME_READ, ADDRESS16_BYTE, 0, NO_FAULT),
                                    (SCHEME_READ, ADDRESS16_BYTE, 1, NO_FAULT),
                                    (SCHEME_READ, ADDRESS16_BYTE, 1, fault(1, STALL, 1))])
    seeds["mode_bytes.bin"] = seed([(SCHEME_READ, MODE_BYTE, 0x61, NO_FAULT), (SCHEME_READ, MODE_BYTE, 0x41, NO_FAULT),
                                    (SCHEME_READ, MODE_BYTE, 0x20, fault(0, REFUSED)),
                                    (SCHEME_READ, MODE_BYTE, 0x20, fault(1, SHORT, 1))])
    # A frame size that stalls on its way, then a frame of another size: the
    # camera must never be read as if it had taken the lost size.
    seeds["lost_frame_size_tail.bin"] = bytes.fromhex(
        "3031303132333435363738393a000c0a" "33343c3d" "5dc13f0c" "09010002")
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
