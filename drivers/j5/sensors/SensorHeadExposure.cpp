// The exposure of the heads with routines of their own: the GLUX9701 that
// counts its shutter from the frame's end and keeps a copy of the frame
// length in the FPGA, the line-sensor heads, the KP73UV and KN58 line time,
// the KN58 wait time, the Y87REDE console command and the IMX183 frame steps.
#include "drivers/j5/sensors/SensorGLUX9701.h"
#include "drivers/j5/sensors/SensorIMX183.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "drivers/j5/sensors/SensorKP76.h"
#include "drivers/j5/sensors/SensorNP62.h"
#include "drivers/j5/sensors/SensorQH62.h"
#include "drivers/j5/sensors/SensorQP29.h"
#include "drivers/j5/sensors/SensorRK94.h"
#include "drivers/j5/sensors/SensorY87REDE.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace j5exposure;


// ---- GLUX9701 --------------------------------------------------------------------------------------------

namespace {

constexpr SENSORBYTES kGluxShutterLow{11, 12, 13, 0xFF, 0xFF, 3};
constexpr uint32_t kGluxShutterTop = 14;
constexpr uint32_t kGluxFrame = 5;
constexpr uint32_t kShortModeRegister = 90;
constexpr uint32_t kShortModeOn[3] = {100, 32, 31};
// The three bytes of kShortModeOn joined low byte first: 100 is 0x64, 32 is 0x20 and 31 is 0x1F.
// Change both together, or GetShortExposureMode no longer recognises what SetShortExposureMode
// wrote.
constexpr uint32_t kShortModeOnWord = 0x1F2064;
constexpr uint32_t kShortModeOffWord = 0xFFFFFF;
constexpr double kShortExposureClocks = 120;

}  // namespace

int32_t CSensorGLUX9701::WriteFrameLength(uint32_t frame, bool withFpgaCopy)
{
    // std::clamp needs a lower bound no greater than the upper one, so a maximum below the minimum
    // is raised to it first.
    const uint32_t clamped =
        uint32_t(std::clamp<int64_t>(frame, m_FramePeriodMin, std::max(m_FramePeriodMin, m_FramePeriodMax)));
    int32_t all = 1;
    for (uint32_t i = 0; i < 4; ++i)
        all &= WriteSensorRegisterChecked(kGluxFrame + i, (clamped >> (8 * i)) & (i == 3 ? 0x0F : 0xFF)) ? 1 : 0;
    // Recorded only when all four bytes were written, because SetExposureTime decides from this
    // value whether the frame length must be sent again.
    if (all)
        m_FramePeriodApplied = int32_t(clamped);
    if (withFpgaCopy)
        WriteFpgaFrameLength(int32_t(frame));
    return all;
}

// Places the shutter counted back from the frame's end, or stretches the frame when the exposure
// does not fit. In trigger mode 1 the timer is stopped first and started again after
// WriteTriggerTiming, which uses the frame period applied here.
int32_t CSensorGLUX9701::SetExposureTime(int32_t exposure)
{
    if (m_Geometry.m_ShortExposureMode)
        return 0;
    if (m_TriggerMode == 1)
        WriteFpgaRegisterVerified(kTimerStart, 0);
    const uint32_t e = uint32_t(exposure);
    const int64_t v = m_FramePeriodValue;
    int32_t ok = 0;
    if (e >= 1 && int64_t(e) <= v - 1) {
        // A frame that grows is written before the shutter and one that shrinks after it, so the
        // new shutter count is not sent while the applied frame is still too short for it.
        if (m_FramePeriodApplied < v)
            WriteFrameLength(uint32_t(v));
        // With v = 1000 an exposure of 200 gives 799, and the longest that fits, 999, gives 0.
        const uint32_t shutter = uint32_t(v - 1 - e);
        ok = WriteSensorBytes(kGluxShutterLow, shutter, ORDER_LMH, {false, 0, PAUSE_NONE, false});
        ok &= WriteSensorRegisterChecked(kGluxShutterTop, (shutter >> 24) & 0x07) ? 1 : 0;
        if (m_FramePeriodApplied != v)
            WriteFrameLength(uint32_t(v));
    } else {
        // An exposure of 0 or one beyond v - 1 puts the shutter at 0 and lets the frame length set
        // the time: 5000 asks for a frame of 5001. The next exposure that fits finds the applied
        // period different from v and restores it.
        ok = WriteSensorRegisterChecked(kGluxShutterLow.Low, 0) ? 1 : 0;
        ok &= WriteSensorRegisterChecked(kGluxShutterLow.Mid, 0) ? 1 : 0;
        WriteSensorRegisterChecked(kGluxShutterLow.High, 0);
        WriteSensorRegisterChecked(kGluxShutterTop, 0);
        WriteFrameLength(e + 1);
    }
    if (ok)
        m_Geometry.m_ExposureTime.Value = int32_t(e);
    if (m_TriggerMode == 1) {
        WriteTriggerTiming(0);
        WriteFpgaRegisterVerified(kTimerStart, 1);
    }
    return ok;
}

int32_t CSensorGLUX9701::WriteTriggerTiming(int32_t)
{
    // 1375 is 0x55F, passed on as the bytes 0x5F and 0x05.
    constexpr uint32_t kLinePeriod = 1375;
    WriteFpgaTiming({false, 0, true, uint8_t(kLinePeriod), uint8_t(kLinePeriod >> 8), true,
                     uint32_t(m_FramePeriodApplied), 4, TIMING_AFTER_EXPOSURE, 100, false});
    return 1;
}

int32_t CSensorGLUX9701::SetShortExposureMode(int32_t on)
{
    for (uint32_t i = 0; i < 3; ++i)
        if (!WriteSensorRegisterChecked(kShortModeRegister + i, on ? kShortModeOn[i] : 0xFF))
            return 0;
    // Must change before SetExposureTime below, which would otherwise still refuse. A failed
    // register write above returns with the old mode on record.
    m_Geometry.m_ShortExposureMode = on;
    // Switching on sends the applied frame length to the sensor again and leaves the FPGA's copy
    // alone; switching off restores the recorded exposure.
    if (on)
        WriteFrameLength(uint32_t(m_FramePeriodApplied), false);
    else
        SetExposureTime(m_Geometry.m_ExposureTime.Value);
    return 1;
}

int32_t CSensorGLUX9701::GetShortExposureMode(int32_t* mode)
{
    uint32_t word = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        int32_t byte = 0;
        if (!ReadSensorRegisterChecked(kShortModeRegister + i, &byte))
            return 0;
        word |= uint32_t(byte & 0xFF) << (8 * i);
    }
    // Another pattern is neither mode: the output and the record stay.
    if (word != kShortModeOnWord && word != kShortModeOffWord)
        return 1;
    const int32_t value = word == kShortModeOnWord ? 1 : 0;
    if (mode)
        *mode = value;
    m_Geometry.m_ShortExposureMode = value;
    return 1;
}

int32_t CSensorGLUX9701::GetExposureSec(double* seconds)
{
    // In short mode the time depends on the pixel clock alone: 120 clocks at 48000 kHz are 2.5
    // microseconds.
    if (!m_Geometry.m_ShortExposureMode)
        return CSensorBase::GetExposureSec(seconds);
    if (!seconds || m_Geometry.m_PixelClockKHz == 0)
        return 0;
    *seconds = kShortExposureClocks / m_Geometry.m_PixelClockKHz / 1000;
    return 1;
}

// ---- KP76 --------------------------------------------------------------------------------------------------

namespace {

constexpr int32_t kKp76FrameLines = 557;

}  // namespace

// The caller must have checked m_Controller. Bit 1 of register 98 is set for a nonzero count and
// cleared for 0, and the count's low 16 bits go to 100 and 101. Register 99 is then held at 2 for
// 200 ms.
void CSensorKP76::WriteLongExposureCount(uint32_t count)
{
    uint8_t control = 0;
    m_Controller->ReadFpgaRegister(98, &control);
    control = count ? uint8_t(control | 2) : uint8_t(control & ~2);
    m_Controller->WriteFpgaRegister(98, control);
    m_Controller->WriteFpgaRegister(100, uint8_t(count));
    m_Controller->WriteFpgaRegister(101, uint8_t(count >> 8));
    m_Controller->WriteFpgaRegister(99, 2);
    Sleep(200);
    m_Controller->WriteFpgaRegister(99, 0);
}

int32_t CSensorKP76::SetExposureTime(int32_t exposure)
{
    if (!m_Controller)
        return 0;
    const uint32_t e = Clamp(uint32_t(exposure), m_Geometry.m_ExposureTime, CLAMP_MIN_MAX);
    // Up to 557 lines the exposure is a start line: 57 gives 500, so register 32 gets 1 and 33
    // gets 0xF4. The long count is set to 0 first, so one left from an earlier exposure does not
    // persist. Above 557 only the count, e - 1, is written.
    if (e > uint32_t(kKp76FrameLines)) {
        WriteLongExposureCount(e - 1);
    } else {
        WriteLongExposureCount(0);
        const uint32_t start = kKp76FrameLines - e;
        m_Controller->WriteFpgaRegister(48, 0);
        m_Controller->WriteFpgaRegister(49, 65);
        m_Controller->WriteFpgaRegister(32, uint8_t((start >> 8) & 3));
        m_Controller->WriteFpgaRegister(33, uint8_t(start));
        m_Controller->WriteFpgaRegister(48, 1);
    }
    m_Geometry.m_ExposureTime.Value = int32_t(e);
    Sleep(100);
    return 1;
}

// ---- line rates ---------------------------------------------------------------------------------------------

namespace {

constexpr double kLineRateClock = 10000000;
constexpr uint64_t kArgumentMask = 0x00FFFFFFFFFFFFFFull;

// The line-rate count of FPGA 0x32/0x33; false when its divisor is 0.
bool WriteLineRate(CControllerBase* controller, double divisor, bool np62Rule)
{
    // Written as a negated comparison so that a NaN divisor is refused as well as 0 and negative
    // ones.
    if (!(divisor > 0) || !controller)
        return false;
    const uint32_t count = ToU32(kLineRateClock / divisor);
    // A divisor of 20000 gives a count of 500, written as 499 without np62Rule. With the rule the
    // count starts at 10 or more and steps down, at most 100 times, while the resulting rate is
    // below the divisor: 2000000 starts at 10 and ends at 5.
    uint32_t h = np62Rule ? std::max<uint32_t>(10, uint16_t(count)) : uint16_t(count - 1);
    for (int32_t i = 0; np62Rule && i < 100 && h > 1 && double(uint32_t(kLineRateClock) / h) < divisor; ++i)
        --h;
    controller->WriteFpgaRegister(0x32, uint8_t(h));
    controller->WriteFpgaRegister(0x33, uint8_t(h >> 8));
    return true;
}

}  // namespace

// The start is kept at half the frame length or later, and frame minus start is e + 2 in both
// cases. With f = 1000, an exposure of 300 keeps the frame and starts at 698; 800 would start at
// 198, so the start becomes 500 and the frame 1302.
int32_t CSensorNP62::SetExposureTime(int32_t exposure)
{
    const int64_t e = uint32_t(exposure);
    const int64_t f = m_Geometry.m_FrameLength;
    const int64_t half = f / 2;
    const int64_t d = f - e - 2;
    const int64_t frame = d < half ? e + 2 + half : f;
    const int64_t start = d < half ? half : d;
    // Frames above 14 bits do not fit these fields. The commands then take fixed arguments, and
    // the length reaches the head only through the line rate, computed from e + 4 lines.
    if (frame <= 0x3FFF) {
        SendBoardCommand(15, (uint64_t(start << 4) | 0x1020000100002ull) & kArgumentMask);
        SendBoardCommand(12, (uint64_t(frame - 2) | 0xFFFFFFFFFFC000ull) & kArgumentMask);
        SendBoardCommand(13, (uint64_t(frame - 5) | 0xFFFFFFF0010000ull) & kArgumentMask);
    } else {
        SendBoardCommand(15, 0x1020000600082ull);
        SendBoardCommand(12, 0xFFFFFFFFFFC004ull);
        SendBoardCommand(13, 1 | 0xFFFFFFF0010000ull);
    }
    const int64_t lines = frame <= 0x3FFF ? frame : e + 4;
    const double rate = double(lines * (m_Geometry.m_LineLength / 12)) / 60;
    if (!WriteLineRate(m_Controller, rate, true))
        return 0;
    Sleep(100);
    return 1;
}

int32_t CSensorQH62::SetExposureTime(int32_t exposure)
{
    const SENSORGEOMETRY& g = m_Geometry;
    const int64_t e = uint32_t(exposure);
    auto put = [this](uint32_t reg, int64_t value) { WriteSerialRegister(reg, uint32_t(value) & 0xFFFFFF); };
    int32_t answer = 1;
    // With f = 1000, an exposure of 400 keeps the frame and puts 600 into 25. 1500 lengthens the
    // frame to 1502 and puts 0 there. 20000 exceeds 14 bits, so the frame stays 1000, 136/137
    // receive the quotient 20 and bit 6 of 140 is set.
    if (g.m_ExtTriggerType == 0) {
        const int64_t f = g.m_FrameLength;
        const int64_t d = f - e;
        const bool stretched = d < 0 && e + 2 > 0x3FFF;
        uint8_t control = 0;
        if (m_Controller)
            m_Controller->ReadFpgaRegister(140, &control);
        if (stretched) {
            // The frame length is the divisor, so a length of 0 skips the count and makes the
            // answer 0.
            if (f != 0 && m_Controller) {
                m_Controller->WriteFpgaRegister(136, uint8_t(e / f));
                m_Controller->WriteFpgaRegister(137, uint8_t((e / f) >> 8));
            } else {
                answer = 0;
            }
            if (m_Controller)
                m_Controller->WriteFpgaRegister(140, uint8_t(control | 0x40));
        } else {
            if (m_Controller)
                m_Controller->WriteFpgaRegister(140, uint8_t(control & ~0x40));
            put(16, 0x1003);
        }
        const int64_t r = d >= 0 || stretched ? f : e + 2;
        put(18, r);
        put(22, d >= 0 || stretched ? f - 4 : e - 2);
        put(25, d >= 0 ? d : 0);
        put(26, 0);
        put(27, d >= 0 || stretched ? f - 2 : e);
        for (uint32_t reg : {20u, 21u, 28u, 59u})
            put(reg, 0x3FFF);
        put(61, 2);
        if (!WriteLineRate(m_Controller, double(r * (g.m_LineLength / 12)) / 36, false))
            answer = 0;
    } else if (g.m_ExtTriggerType == 3) {
        // Here the frame follows the window height: 1084 rows give 600. Register 22 then gets 398
        // for an exposure of 400, but 596 for 1000, which is longer than the frame.
        const int64_t d = (int64_t(g.m_RoiHeight) + 116) / 2;
        const int64_t shown = std::min<int64_t>(e, 0x3FFF);
        put(18, d);
        put(20, shown);
        put(21, 50);
        put(22, shown <= d ? std::max<int64_t>(0, shown - 2) : d - 4);
        put(25, 0);
        put(26, 1);
        put(27, 0x3FFF);
        put(28, d - 2);
        put(59, 0);
        put(61, 2);
    }
    Sleep(30);
    return answer;
}

// ---- QP29 --------------------------------------------------------------------------------------------------

namespace {

constexpr double kQp29Period = 16666.666666666668;
constexpr double kQp29LongestUs = 1000000;

}  // namespace

int32_t CSensorQP29::SetExposureTime(int32_t exposure)
{
    uint32_t e = Clamp(uint32_t(exposure), m_Geometry.m_ExposureTime, CLAMP_TO_MAX);
    // The value just below m_ShutterLineCount is skipped: with a count of 1100, 1099 becomes 1100.
    // The cap below then keeps the result inside the frame.
    if (int64_t(m_ShutterLineCount) == int64_t(e) + 1)
        e = uint32_t(m_ShutterLineCount);
    if (int64_t(e) >= m_FrameLineCount)
        e = uint32_t(int64_t(m_FrameLineCount) - 1);
    // The same line number goes into both register pairs, high six bits first: 1100 is sent as 4
    // and 0x4C twice.
    const uint32_t writes[4][2] = {{0x204, (e >> 8) & 0x3F}, {0x205, e & 0xFF}, {0x206, (e >> 8) & 0x3F},
                                   {0x207, e & 0xFF}};
    for (const auto& w : writes) {
        WriteSensorRegisterChecked(w[0], w[1]);
        Sleep(10);
    }
    m_ShutterApplied = int32_t(e);
    m_Geometry.m_ExposureTime.Value = int32_t(e);
    return 1;
}

int32_t CSensorQP29::ApplyExposureUs(uint64_t microseconds)
{
    SENSORGEOMETRY& g = m_Geometry;
    if (g.m_PixelClockKHz == 0)
        return 0;
    const double clock = g.m_PixelClockKHz;
    const double n = m_ShutterLineCount;
    const double h1 = double(m_LineLengthCode) + 1;
    const double lineTime = h1 * 1000 / clock;
    double us = double(microseconds);
    uint32_t count = 0;
    if (us >= double(ToU32(lineTime)) && us <= double(ToU32((n - 1) * lineTime)) && lineTime > 0) {
        SetExposureTime(int32_t(ToU32(n - 1 - us / lineTime)));
        g.m_ExposureSecValue = (n - 1 - g.m_ExposureTime.Value) * h1 / (clock * 1000);
    } else {
        us = std::max(us, double(ToU32(kQp29Period - (m_FrameLineCount - n) * lineTime)));
        if (us <= double(ToU32(kQp29Period - lineTime))) {
            const double x = (kQp29Period - us) * clock / 1000 / h1 + n - 1;
            SetExposureTime(int32_t(ToU32(x)));
            g.m_ExposureSecValue = 1.0 / 60 - (x + 1 - n) * h1 / (clock * 1000);
        } else {
            const double lower = double(ToU32(kQp29Period - lineTime));
            if (lower > kQp29LongestUs)
                return 0;
            us = std::max(std::min(us, kQp29LongestUs), lower);
            SetExposureTime(8);
            // Longer times, limited to one second, are made of whole frame periods: 100000
            // microseconds with a 15 microsecond line gives a count of 6.
            count = ToU32((lineTime + us) / kQp29Period);
            g.m_ExposureSecValue = (count + 1) / 60.0 - h1 / (clock * 1000);
        }
    }
    // The shorter ranges arrive here with a count of 0, which clears one left by an earlier long
    // exposure.
    if (m_Controller) {
        m_Controller->WriteFpgaRegister(135, uint8_t(count));
        Sleep(10);
        m_Controller->WriteFpgaRegister(136, uint8_t(count >> 8));
    }
    return 1;
}

// ---- RK94 --------------------------------------------------------------------------------------------------

int32_t CSensorRK94::SetExposureTime(int32_t exposure)
{
    SENSORGEOMETRY& g = m_Geometry;
    const int64_t a = std::max<int64_t>(uint32_t(exposure), 3);
    // An exposure longer than the frame stretches it. A frame of 2000 with an exposure of 500
    // starts at 1500 and has a period of 2014. Trigger mode 1 replaces both: the period becomes
    // the exposure and the start 0x3FFF.
    const int64_t frame = std::max<int64_t>(g.m_FrameLength, a);
    int64_t start = std::min<int64_t>(std::max<int64_t>(0, frame - a), 0x3FFF);
    int64_t period = std::min<int64_t>(frame + 14, 0xFFFF);
    if (m_TriggerMode == 1) {
        period = a;
        start = 0x3FFF;
    }
    WriteSensorRegisterAlt(11, uint64_t(start) | 0x1000000050000ull);
    WriteFpgaWord(0x32, uint16_t(period));
    // Start and period are already sent at this point; only the pacing below divides by the clock.
    if (g.m_PixelClockKHz == 0)
        return 0;
    // Transfer size (m_Work1), buffer frames (m_Work2), frame period ms (m_Work3).
    const double t = std::max(g.m_ExposureSecValue, double(period) * 2008 / g.m_PixelClockKHz / 1000);
    const double q = double(int64_t(uint32_t(m_Work1)) >> 7) / 2500 / 1024;
    const double product = double(int64_t(m_Work2) - 1) * t;
    int32_t answer = 1;
    // Register 138 gets how many times q exceeds the product: m_Work1 = 327680000 makes q 1, and
    // four buffer frames of 0.1 s make the product 0.3, so 3 is written. With a single buffer
    // frame the product is 0 and the answer is 0.
    if (q > product) {
        if (product > 0 && m_Controller)
            m_Controller->WriteFpgaRegister(138, uint8_t(ToU32(q / product)));
        else
            answer = 0;
    } else if (m_Controller) {
        m_Controller->WriteFpgaRegister(138, 0);
    }
    m_Work3 = ToI32(t * 1000);
    Sleep(10);
    return answer;
}

// ---- KP73UV, KN58 ------------------------------------------------------------------------------------------

namespace {

// Lines of the head's line length at its pixel clock, clamped to the range.
uint32_t HeadLines(uint64_t microseconds, int32_t headLineLength, const SENSORGEOMETRY& g)
{
    // In microseconds, so 1000 clocks at 50000 kHz are 20 and a request of 5000 becomes 250 lines.
    // Both callers first rule out a zero clock and a line length that is not positive.
    const double lineTime = double(headLineLength) * 1000 / g.m_PixelClockKHz;
    return Clamp(ToU32(double(microseconds) / lineTime), g.m_ExposureTime, CLAMP_MIN_MAX);
}

}  // namespace

int32_t CSensorKP73UV::ApplyExposureUs(uint64_t microseconds)
{
    if (m_Geometry.m_PixelClockKHz == 0 || m_HeadLineLength <= 0)
        return 0;
    return SetExposureTime(int32_t(HeadLines(microseconds, m_HeadLineLength, m_Geometry)));
}

int32_t CSensorKN58::ApplyExposureUs(uint64_t microseconds)
{
    if (m_Geometry.m_PixelClockKHz == 0 || m_HeadLineLength <= 0)
        return 0;
    return SetExposureTime(int32_t(HeadLines(microseconds, m_HeadLineLength, m_Geometry)));
}

int32_t CSensorKN58::SetWaitTime(int32_t value)
{
    // Only stored for GetWaitTime; nothing is sent to the head here.
    m_WaitTime = value;
    return 1;
}

int32_t CSensorKN58::GetWaitTime(int32_t* value)
{
    if (!value)
        return 0;
    *value = m_WaitTime;
    return 1;
}

// ---- Y87REDE -------------------------------------------------------------------------------------------------

int32_t CSensorY87REDE::SetExposureTime(int32_t exposure)
{
    const uint32_t e = Clamp(uint32_t(exposure), m_Geometry.m_ExposureTime, CLAMP_TO_MAX);
    char command[24] = {};
    // The longest int32_t text takes 17 characters with the prefix and the newline, so the command
    // fits its buffer of 24.
    const int32_t length = std::snprintf(command, sizeof command, "i -v %d\n", int32_t(e));
    static constexpr char kOk[] = "OK\r\n";
    // The exposure is recorded only after the console has accepted the command; the length passed
    // for the reply leaves out the terminator.
    if (!SendConsoleCommand(3, command, length, kOk, int32_t(sizeof kOk - 1)))
        return 0;
    m_Geometry.m_ExposureTime.Value = int32_t(e);
    return 1;
}

// ---- IMX183 ----------------------------------------------------------------------------------------------------

int32_t CSensorIMX183::SetExposureTimeUs(int32_t exposure)
{
    const SENSORGEOMETRY& g = m_Geometry;
    const uint32_t t = Clamp(uint32_t(exposure), g.m_ExposureTimeUs, CLAMP_MIN_MAX);
    const double lineTime = g.m_LineLength / RowOf(Class()).Line[0];
    if (!(lineTime > 0))
        return 0;
    // The time is split into whole steps for register 13 and a rest in lines. With m_DriveMode 0,
    // 1834 is two steps of 667 and a rest of 500; at 10 microseconds a line that is 50 lines, so a
    // frame of 1000 gives 950.
    const uint32_t step = m_DriveMode ? 334 : 667;
    const uint32_t steps = t / step;
    const uint32_t rest = t - steps * step;
    int64_t lines = int64_t(g.m_FrameLength) - ToU32(rest / lineTime);
    lines = std::max<int64_t>(lines, g.m_ExposureTime.Min);
    // The upper limit applies only when there is no whole step; the lower one always holds.
    if (steps == 0)
        lines = std::min<int64_t>(lines, g.m_ExposureTime.Max);
    // A refused line count returns before register 13 and the recorded time change, so both keep
    // their earlier values.
    if (!SetExposureTime(int32_t(lines)))
        return 0;
    WriteSensorRegister(13, steps);
    m_Geometry.m_ExposureTimeUs.Value = int32_t(t);
    return 1;
}
