#pragma once
// The signal-level controls of the 46 sensor classes as data: which form of
// gain, colour gain, channel gain, black level and conversion gain a class
// has (CSensorBase runs the form), and the encoding tables the forms use.
#include "drivers/j5/sensors/SensorCatalogue.h"

#include <cstdint>

enum class GAINFORM : uint8_t {
    Absent,        // no gain operations at all
    Answer,        // the class's constant answer (or 0); the getter reports the record
    Mt9,           // 0x305E = (g & 0x7F) | 0x1100, recorded first, the write's result
    Mt9p,          // 0x35 = g, recorded first
    Register5,     // 5 = g, recorded when written
    KaiSensor,     // g & 0x3FF into 0x8005 and 5
    KaiFpga,       // FPGA 0xA0/0xA1
    Rh24,          // the RH24 code table into 35 and 36
    Head146,       // 146 = g & 0xFF; the getter reads it back
    Own,           // the class's own operation
    Kp73uv,        // FPGA 136 = 7, then 138/139
    Glux,          // checked 0x11F, refused outside the range
    Pk92,          // FPGA 225 through the logging write
    Imx159,        // 0x276/0x278 high, 0x275/0x277 low
    Imx174,        // checked 0x404/0x405, both needed
    Imx250,        // checked 0x404 needed, then 0x405
    Imx273,        // checked 0x405, 50 ms, 0x404, both needed
    Imx178,        // 0x21F needed, then 0x220
    Imx183,        // 10/9 the 11-bit code (at most 1957), 17 bits 11-12
    Imx226,        // checked 9/10, then the companion code into 0x352-0x357
    Imx487,        // checked 0x714/0x715 both needed, then bit 3 of 0x997
    Sony714Both,   // checked 0x714/0x715, both needed
    Sony714First,  // checked 0x714 needed, then 0x715
    RecordOnly,    // clamped and recorded, nothing written
    Kp76,          // head register 33 through the FPGA register port
    Qh62,          // head register 66, refused above 63
    Qp29,          // the k rows, then 0x307
    Rk94,          // line command 13, refused above 3
};

enum class COLOURFORM : uint8_t {
    None,
    Mt9,   // 0x305A/0x3056/0x305C/0x3058 = (v & 0x7F) | 0x1100
    Mt9p,  // 0x2D/0x2B/0x2E/0x2C = v
};

enum class BLACKFORM : uint8_t {
    None,
    Kai,      // FPGA 0xA2/0xA3, then v & 0x3FF into 0x8006 and 6
    Own,      // the class's own operation
    Glux,     // 0x16F-0x171 inside the register-2 bit-6 bracket
    Imx273,   // 0x454/0x455 plain, read back
    Imx487,   // 0x7B4/0x7B5 plain, read back
    Imx535,   // checked 0x7B4/0x7B5, clamped
    Imx99x,   // checked 0x7C0/0x7C1, clamped
};

enum class CONVERSIONFORM : uint8_t {
    None,
    Imx535,  // 0x720 = 16 / 31
    Imx99x,  // 0x720 = 80 / 95
    Imx992,  // as Imx99x, inside the standby bracket on 0x200/0x20C
};

struct SENSORLEVELFORM {
    GAINFORM Gain;
    COLOURFORM Colour;
    bool Channels;  // the KAI front end's channel gains and offsets
    BLACKFORM Black;
    CONVERSIONFORM Conversion;
};

extern const SENSORLEVELFORM g_SensorLevelForms[SENSOR_CLASS_COUNT];

// RH24: the code of a gain (its low byte, 12 and above give 0).
uint32_t Rh24GainCode(uint32_t gain);

// IMX226: the companion code of a gain in a window mode (0x356; 0x352 takes
// one more).
uint32_t Imx226CompanionCode(int32_t roiMode, uint32_t gain);

// NP62: the five board commands of a gain and their arguments by gain index.
inline constexpr int32_t NP62_GAIN_INDEXES = 4;
inline constexpr uint8_t kNp62GainCommands[5] = {4, 5, 16, 31, 78};
extern const uint64_t g_Np62GainArguments[NP62_GAIN_INDEXES][5];

// QP29: the row of a gain's bits 5-7: checked 0x308, 0x309, 0x30C, 0x303 in
// that order, and the low field of 0x307.
struct QP29GAINROW {
    uint8_t Values[4];
    uint8_t LowField;
};
inline constexpr uint32_t kQp29GainRegisters[4] = {0x308, 0x309, 0x30C, 0x303};
inline constexpr int32_t QP29_GAIN_ROWS = 7;
extern const QP29GAINROW g_Qp29GainRows[QP29_GAIN_ROWS];

// KN58: the labels of the PGA gain indexes 0-7 (five characters each).
inline constexpr int32_t KN58_PGA_LABELS = 8;
extern const char16_t g_Kn58PgaLabels[KN58_PGA_LABELS][6];

// KAI front end: FPGA register pairs (low, high) by channel 1-4.
inline constexpr uint8_t kKaiGainRegisters[4] = {120, 122, 124, 126};
inline constexpr uint8_t kKaiOffsetRegisters[4] = {112, 114, 116, 118};
