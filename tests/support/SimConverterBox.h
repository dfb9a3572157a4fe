#pragma once
// A simulated analogue video converter box: a CSimUsb2Device whose command
// 4 and command 12 reach the video decoder's 8-bit registers (power-on
// values as the decoder has them, status register 136 set by the test), and
// whose frames are two fields of the analogue picture. The decoder's
// standard (register 40, or the detected one in the status while register
// 40 is 0) and sampling (register 13 bit 7) give the line length; 16-bit
// transfers carry luma-chroma words (luma byte first), 8-bit ones luma.
//
// Each field line carries a stamp from the first active sample: four
// samples with luma frame number (low byte), field (1 or 2), line within
// the field (low byte, high byte), then two samples of luma 0, all with
// chroma 128; the rest of the active line is coloured (luma 110, chroma
// 200 in both words of a pair).
#include "tests/support/SimUsb2Device.h"
#include "tests/support/SimUsbBackend.h"

#include <cstdint>
#include <memory>

namespace zmtest {

// The line timing of one decoder setting.
struct SIMCNVTIMING {
    int32_t samplesPerLine;
    int32_t firstColumn;  // first active sample of a line
    int32_t linesPerField;
};

// A stamp read back from a picture.
struct SIMCNVSTAMP {
    int32_t frame = -1;  // low byte of the frame number
    int32_t field = 0;
    int32_t line = -1;   // within the field
};

constexpr int32_t SIMCNV_STAMP_SAMPLES = 6;
constexpr uint8_t SIMCNV_COLOUR_LUMA = 110;
constexpr uint8_t SIMCNV_COLOUR_CHROMA = 200;

class CSimConverterBox {
public:
    // The programmable box ("ZA78") or the fixed one ("RU63").
    static SIMUSB2MODEL Model(bool fixed);
    // A box on the bus at unit, powered on and painting its frames.
    static std::shared_ptr<CSimUsb2Device> Attach(CSimUsbBackend& usb, bool fixed, int32_t unit = 0);
    // Makes a device of Model() a box: powered on, painting its frames.
    static void Equip(CSimUsb2Device& device);
    // The decoder's registers to their power-on values.
    static void PowerOn(CSimUsb2Device& device);
    static void SetStatus(CSimUsb2Device& device, uint8_t status);
    static uint8_t Register(CSimUsb2Device& device, uint32_t reg);
    static void SetRegister(CSimUsb2Device& device, uint32_t reg, uint8_t value);
    // The timing of the decoder's registers (under the device's lock).
    static SIMCNVTIMING TimingOf(CSimUsb2Device& device);
    // The stamp of luma samples from the first stamp sample on.
    static SIMCNVSTAMP ReadStamp(const uint8_t* luma, int32_t step);

private:
    static SIMCNVTIMING Timing(const CSimUsb2Device& device);
    static void Paint(const SIMCNVTIMING& timing, uint32_t number, std::vector<uint8_t>& frame, bool wide);
};

}  // namespace zmtest
