#pragma once
// The exposure rules every sensor class shares: how a request is clamped,
// how a double becomes an integer without leaving its type, the byte order
// that writes a frame length down safely, and each class's exposure row (how
// it writes an exposure, how it converts a time, and its line-time
// constants) as data.
#include "drivers/j5/sensors/SensorCatalogue.h"

#include <cstdint>

namespace j5exposure {

enum CLAMP : uint8_t {
    CLAMP_NONE,
    CLAMP_TO_MAX,
    CLAMP_MIN_MAX,
    CLAMP_MAX_THEN_MIN,  // to Max, then up to Min
};

// The range's bounds read as unsigned numbers (the KN58 maximum is 0xFFFFFFFF).
uint32_t Clamp(uint32_t value, const SENSORRANGE& range, CLAMP clamp);

// Truncation toward zero that saturates at the type's ends; NaN gives 0.
uint32_t ToU32(double value);
int32_t ToI32(double value);
uint64_t ToU64(double value);

// The order of the three frame-length bytes L (bits 0-7), M (8-15), H (16 up).
enum FRAMEORDER : uint8_t {
    ORDER_LMH,
    ORDER_HML,
    ORDER_MHL,
    ORDER_HLM,
};

// Writing down safely against the length the sensor holds: M, H, L when H is
// 0 and M is below the middle byte of `held`, else H, M, L.
FRAMEORDER DownSafeOrder(uint32_t frame, uint32_t held);
// The long-exposure order of the classes that write `whenHigh` while H is
// not 0 and down safely otherwise.
FRAMEORDER LongOrder(uint32_t frame, uint32_t held, FRAMEORDER whenHigh);

// How a class writes a sensor-unit exposure when it has no routine of its own.
enum DIRECTWRITE : uint8_t {
    DIRECT_NONE,        // the class's own routine, or no exposure (0)
    DIRECT_SENSOR,      // one sensor register = value; records before writing; the write's result
    DIRECT_SENSOR_OK,   // one sensor register; records and 1 on success
    DIRECT_SPLIT_12,    // two sensor registers, bits 0-7 then bits 8-11 (or 8-15); records; 1
    DIRECT_HEAD_24,     // sensor registers 226-228, three bytes
    DIRECT_FPGA_16,     // FPGA 0xE2/0xE3
    DIRECT_FPGA_Q57,    // FPGA 133, 134, 155
    DIRECT_FPGA_32,     // FPGA 226-229, then 160 = 4
    DIRECT_FPGA_32_PACED,  // the same with 10 ms after each byte
};

// A value written as two or three bytes into sensor registers.
struct SENSORBYTES {
    uint32_t Low, Mid, High;  // High unused when Count is 2
    uint32_t MidMask, HighMask;
    int32_t Count;
};

// How the bytes go out: plain or checked writes, the pause after the writes
// whose bit (by position in the order) is set, and whether the first failed
// write ends the run.
struct BYTEPACE {
    bool Plain;
    uint32_t PauseMs;
    uint8_t PauseAfter;
    bool StopOnFailure;
};
constexpr uint8_t PAUSE_NONE = 0;
constexpr uint8_t PAUSE_FIRST = 1;
constexpr uint8_t PAUSE_EVERY = 7;
// Whether a window mode reads every second line and column (1 and 17).
constexpr bool IsHalfMode(int32_t mode)
{
    return mode == 1 || mode == 17;
}
// Checked writes without pauses, every byte tried.
constexpr BYTEPACE kChecked{false, 0, PAUSE_NONE, false};
// The frame length of the Sony heads: registers 0x210-0x212 or 0x2D4-0x2D6.
constexpr SENSORBYTES kFrame210{0x210, 0x211, 0x212, 0xFF, 0x0F, 3};
constexpr SENSORBYTES kFrame2D4{0x2D4, 0x2D5, 0x2D6, 0xFF, 0xFF, 3};

// The FPGA exposure timer of trigger operation: 88 stops and starts it, 133,
// 134, 155 (and bits 24-27 in 156) take the exposure in lines, 84/85 the
// line period, 80-82 (83) the frame length.
constexpr uint8_t kTimerStart = 88;
enum TIMINGPACE : uint8_t {
    TIMING_NO_PAUSE,
    TIMING_AFTER_EXPOSURE,       // after each exposure byte
    TIMING_AFTER_EXPOSURE_LINE,  // after each exposure byte and line-period byte
    TIMING_AFTER_ALL_BUT_FIRST,  // after every write but the first enable write
};

struct FPGATIMING {
    bool EnableBefore;      // 88 = 0 first
    uint8_t EnableAfter;    // 88 = this at the end, 0 for none
    bool Exposure156;       // bits 24-27 of the exposure into 156
    uint8_t Line84, Line85;
    bool PlainLineAndFrame; // 84/85 and the frame length by plain writes
    uint32_t Frame;
    int32_t FrameBytes;     // 2, 3, or 4 (bits 24-27 in 83)
    TIMINGPACE Pace;
    uint32_t PauseMs;
    bool HiRes;
};

// What the direct writers record and answer.
enum DIRECTRESULT : uint8_t {
    RESULT_RECORD_ONE,     // records, answers 1
    RESULT_NO_RECORD_ONE,  // records nothing, answers 1
    RESULT_NO_RECORD_OK,   // records nothing, answers 1 when the writes succeeded
};

// How a class turns a time into its sensor unit.
enum TIMEROUTE : uint8_t {
    ROUTE_NONE,    // no time operations (0)
    ROUTE_LINES,   // line time from the line length and pixel clock, 0 fails
    ROUTE_KAI,     // the start line of the exposure, B - t / (A / clock)
    ROUTE_SCALE,   // value = t x Scale; records the time only
    ROUTE_PASS,    // t to SetExposureTime unchanged, nothing recorded
    ROUTE_US,      // through ApplyExposureUs (and SetExposureSec)
    ROUTE_NS,      // through ApplyExposureNs (and SetExposureSec)
    ROUTE_CLOCK,   // value = pixel clock x t / 10 (pixel clocks); records the time only
    ROUTE_G1467X,  // (t / 20 - 25) / 4 after the class's own clamp
    ROUTE_Q57,     // the line time of the head's line length and offset 26
    ROUTE_IMX226,  // value from the pixel clock and the ROI mode's offsets
    ROUTE_FIXED,   // a fixed line time in time units (Line[0], or the line length x Line[0])
    ROUTE_OWN,     // the class's own SetExposureTimeUs
};

struct EXPOSUREROW {
    SENSORCLASS Class;
    DIRECTWRITE Direct;
    CLAMP DirectClamp;
    DIRECTRESULT Result;
    uint32_t Register;      // DIRECT_SENSOR*, DIRECT_SPLIT_12: the (low) register
    uint32_t HighRegister;  // DIRECT_SPLIT_12
    uint32_t HighMask;      // DIRECT_SPLIT_12
    TIMEROUTE Route;
    bool ClampTime;         // the time to m_ExposureTimeUs first
    // The route's constants: line-time numerators (by mode), the offset of
    // the formula (microseconds or nanoseconds, the KAI start line), and the
    // frame-length margins in lines (ROI mode 0, other modes).
    double Line[3];
    double Offset[2];
    int32_t Margin[2];
};

const EXPOSUREROW& RowOf(SENSORCLASS sensorClass);

}  // namespace j5exposure
