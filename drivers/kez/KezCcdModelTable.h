#pragma once
// The KEZ-board CCD models as data: names, the register path each camera
// takes, the window limit and the window at open, the ranges the access
// layer answers, and which rule each member follows.
#include <cstddef>
#include <cstdint>

// How one register write travels.
enum class KEZCCDPATH : uint8_t {
    Timing = 0,  // timing-generator word: 04, bit count, word low byte first
    QK43,        // 04 20 FE reg 00 value; from 256 on 04 30 FE addr lo hi value (24 bits)
    Register16,  // 04 20 addr hi lo value hi lo; 20 ms before closing, 2 ms after
    Sensor8,     // 04 02 reg value; 1 ms after
};

// The start-up programme.
enum class KEZCCDPROGRAMME : uint8_t { YH62 = 0, NH94, HN63, NP36, QK43, RH47, Register16 };

enum class KEZCCDEXPOSURE : uint8_t {
    TimingLong = 0,  // 6-bit halves, a long mode at the top (YH62, Y29UV, NP36)
    NH94,            // 6-bit halves, 1070 is the long mode
    TimingPlain,     // the two pairs only (HN63)
    Register154,     // register 154 := e
    QK43,            // 160/161 := 0x9000 | (1014 - e)
    Lines,           // RH47: lines against the frame length
};

enum class KEZCCDGAIN : uint8_t { Timing = 0, QK43, Register4, Table };

enum class KEZCCDTRIGGER : uint8_t {
    Timing = 0,  // FPGA 11 on one open, then timing registers 32 and 33
    TimingFpga,  // the same, then FPGA 11 once more (NP36)
    Fpga37,      // FPGA 11 := 37 or 0
    FpgaTwice,   // FPGA 11, then register 11 the same
};

enum class KEZCCDCLOCK : uint8_t {
    TimingStop = 0,  // register 32 := 0 first; code 3 for mode 2
    Plain,           // code 3 for mode 2
    Unchanged,       // the mode as it is
    Always3,         // code 3 whatever the mode; reads as 3
};

enum class KEZCCDWINDOW : uint8_t {
    Timing = 0,  // timing register 54 := 9 in mode 2, else 0
    None,
    Fpga32,      // FPGA 32 := 1 after the size
    Sensor,      // RH47: sensor and FPGA window
};

// The long mode of an exposure at the top of the range.
struct KEZCCDLONGMODE {
    int32_t shortTop;  // the last short exposure
    const uint16_t (*leave)[2];  // written when leaving the long mode
    size_t leaveCount;
    const uint16_t (*enter)[2];  // written when entering it
    size_t enterCount;
    int32_t offset;  // register 155 := e - offset
};

struct KEZCCDMODEL {
    int32_t kind;
    const char* model;  // names its camera data files
    const char* deviceBaseName;
    KEZCCDPATH path;
    KEZCCDPROGRAMME programme;
    int32_t limitWidth, limitHeight;  // the largest window
    int32_t openWidth, openHeight;    // the window at open
    int32_t fixedWidth, fixedHeight;  // the frame whatever the window (0: the window)
    int32_t rawWidth, rawLines;       // frame lines and width around the window (0: the window)
    uint32_t exposureMin, exposureMax, exposureDefault;
    uint32_t gainMax, gainDefault;
    KEZCCDEXPOSURE exposure;
    const KEZCCDLONGMODE* longMode;
    KEZCCDGAIN gain;
    KEZCCDTRIGGER trigger;
    KEZCCDCLOCK clock;
    KEZCCDWINDOW window;
    bool sizeIsPixelCount;     // FPGA 0-3 take the frame's pixels (else the transfer size)
    bool sizePauses;           // 5 ms after each size byte
    bool sizePulse;            // HN63: register 3 pulsed, then a settling wait
    bool setsLargeTransfer;    // the large-transfer flags after the size
    bool guarded;              // the programme runs only while the re-program flag is set
    bool newUnitReprograms;    // Open of another unit sets the re-program flag
    bool openReprograms;       // every Open sets it
    int32_t largeTransferAtStart;
    int32_t constructGain, constructExposure;  // -1: not set by the constructor
    bool constructTimingMode;
};

// The row of a kind of 85-90, 93-95; null for others.
const KEZCCDMODEL* FindKezCcdModel(int32_t kind);
const KEZCCDMODEL& KezCcdModel(int32_t kind);
