#pragma once
// Simulated KEZ-board CCD cameras (kinds 85-90, 93-95) and RH24/RH43-KEZ
// cameras (kinds 7, 8, 11, 12): the KEZ board of SimKezProfiles with the
// camera's own register path decoded into its register file. Timing
// generators (10-bit addresses, and the QK43's 8- and 16-bit addresses) go
// to the timing registers; the 16-bit register cameras, the RH47's 8-bit
// sensor and the RH24/RH43 sensors to the sensor registers. FPGA register
// 15 holds the clock code and registers 29-31 the FPGA's date; the board's
// configuration memory (PutBoardText) holds a Y29UV's tag at 0x1810.
#include "tests/support/SimKezProfiles.h"

#include <cstdint>

namespace zmtest {

struct SIMKEZCCDOPTIONS {
    int32_t variant = 0;     // kinds 7 and 8: the UV variant's base name (kinds 11 and 12)
    uint32_t clockCode = 0;  // FPGA register 15
    uint32_t dateCode = 0;   // FPGA registers 29 (year), 30 (month), 31 (day)
};

// The profile of kind 7, 8, 85-90 or 93-95.
SIMKEZPROFILE SimKezCcdProfile(int32_t kind, const SIMKEZCCDOPTIONS& options = {});

// The camera's register paths on top of the board's.
class CSimKezCcdBehaviour : public CSimKezBehaviour {
public:
    enum PATH { TIMING, QK43, REGISTER16, SENSOR8, SENSOR16 };
    explicit CSimKezCcdBehaviour(PATH path) : CSimKezBehaviour(false, path == SENSOR16), m_Path(path) {}
    bool Take(CSimUsb2Device& device, const uint8_t* block) override;

private:
    PATH m_Path;
};

}  // namespace zmtest
