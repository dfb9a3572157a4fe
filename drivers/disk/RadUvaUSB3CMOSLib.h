#pragma once
// The disk-interface cameras with a CMOS sensor (QH28, QH32, QP32, RK64):
// what their sensors share. The colour gains are named by the sensor's
// registers; a sensor register pair reads and writes as one 16-bit value.
#include "drivers/disk/RadUvaUSB3Lib.h"

#include <array>

// The colour-gain registers of the sensors: green 1, blue, red, green 2.
inline constexpr std::array<uint16_t, 4> kCmosColorRegisters = {0x3056, 0x3058, 0x305A, 0x305C};
// Exposure (in lines) and global gain of the QP32, QH28 and RK64 sensors.
inline constexpr uint16_t kCmosExposureRegister = 0x0202;
inline constexpr uint16_t kCmosGlobalGainRegister = 0x305E;

// How a sensor writes its gains: a global gain is cut to `limit` and sent
// with globalFlags; a colour gain up to `limit` is sent with colorFlags,
// a larger one as colorTop.
struct CMOSGAINFORM {
    int32_t limit;
    uint16_t globalFlags;
    uint16_t colorFlags;
    uint16_t colorTop;
};

class CRadUvaUSB3CMOSLib : public CRadUvaUSB3Lib {
public:
    // The channel (0-3) of a colour-gain register, -1 for another register.
    static int32_t ColorChannel(uint16_t address);
    // Exposure lines as written: 16 bits, 0 as 1.
    static uint16_t ExposureLines(uint32_t lines);
    // A colour gain's word (the gain's low 16 bits) in a sensor's form.
    static uint16_t ColorGainWord(uint32_t gain, const CMOSGAINFORM& form);

protected:
    // The base's OpenDevice; when it found the camera, the sensor's chip
    // version (register 0, through ReadRegister16) into chip. 1 found, 0 not.
    int32_t OpenReadingChip(uint16_t& chip);
    // A write through WriteRegister16 read back through ReadRegister16 until
    // it matches: at most 10 rounds, 10 ms apart. 1 at the first match.
    int32_t VerifiedWrite(uint16_t address, uint16_t value);
    // A frame the camera sends on request: the start command, then the image
    // read at once, without polling the status. 1 done, 0 failed.
    int32_t ReadRequestedFrame(uint8_t* buffer, uint32_t bytes);
    // A register read back, with bits ORed in, written again; nothing is
    // written when the read fails.
    void SetRegisterBits(uint16_t address, uint16_t bits);
    // Under the pause guard: value kept, then written through
    // WriteSensorRegister. The write's result; 0, nothing kept, when capture
    // did not pause.
    int32_t KeepAndWrite(int32_t& kept, int32_t value, uint16_t address, uint16_t written);
    // A kept value (-1: never set) as the getters answer it: 0 while never
    // set, else without the bits of clear.
    static uint32_t KeptValue(int32_t kept, uint32_t clear = 0);
    // The setters and getters of the models that keep what they write
    // (through KeepAndWrite): exposure, the global gain (kept without its
    // flags) and the colour gains (kept as written, read without the flags).
    // An address that is no colour-gain register: 0, nothing written.
    int32_t KeepExposure(int32_t& kept, uint32_t lines);
    int32_t KeepGlobalGain(int32_t& kept, uint32_t gain, const CMOSGAINFORM& form);
    int32_t KeepColorGain(int32_t (&kept)[4], uint16_t address, uint32_t gain, const CMOSGAINFORM& form);
    static uint32_t KeptColorGain(const int32_t (&kept)[4], uint16_t address, const CMOSGAINFORM& form);
};
