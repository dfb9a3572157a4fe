// The exposure of the Sony-type sensors: they expose for (frame length -
// shutter) lines, so an exposure longer than the frame stretches the frame
// length and sets the shutter to the margin. Each class's frame-length
// registers, margins, byte orders and pauses, and the FPGA exposure timer
// of trigger operation.
#include "drivers/j5/sensors/SensorIMX174.h"
#include "drivers/j5/sensors/SensorIMX178.h"
#include "drivers/j5/sensors/SensorIMX226.h"
#include "drivers/j5/sensors/SensorIMX250.h"
#include "drivers/j5/sensors/SensorIMX252.h"
#include "drivers/j5/sensors/SensorIMX264.h"
#include "drivers/j5/sensors/SensorIMX265.h"
#include "drivers/j5/sensors/SensorIMX273.h"
#include "drivers/j5/sensors/SensorIMX487.h"
#include "drivers/j5/sensors/SensorIMX535.h"
#include "drivers/j5/sensors/SensorIMX536.h"
#include "drivers/j5/sensors/SensorIMX990.h"
#include "drivers/j5/sensors/SensorIMX991.h"
#include "drivers/j5/sensors/SensorIMX992.h"
#include "drivers/j5/sensors/SensorIMX993.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cmath>

using namespace j5exposure;

namespace {

// The registers of each group: frame length 0x210-0x212 with its shutter
// 0x28D-0x28F, 0x2D4-0x2D6 with 0x440-0x442.
constexpr SENSORBYTES kShutter28D{0x28D, 0x28E, 0x28F, 0xFF, 0x0F, 3};
// The same registers as kShutter28D, but only 12 bits of the value are used: the mid byte is cut
// to 0x0F and the high byte is 0, as the byte-by-byte writes in the IMX250 and IMX252 families
// also do.
constexpr SENSORBYTES kShutter28D12{0x28D, 0x28E, 0x28F, 0x0F, 0, 3};
constexpr SENSORBYTES kShutter440{0x440, 0x441, 0x442, 0xFF, 0xFF, 3};
constexpr SENSORBYTES kShutter440Imx991{0x440, 0x441, 0x442, 0x0F, 0, 3};
constexpr SENSORBYTES kFrameImx174{0x217, 0x218, 0, 0x0F, 0, 2};
constexpr SENSORBYTES kShutterImx174{0x29A, 0x29B, 0, 0x0F, 0, 2};
constexpr SENSORBYTES kFrameImx178{0x22C, 0x22D, 0x22E, 0xFF, 0xFF, 3};
constexpr SENSORBYTES kShutterImx178{0x234, 0x235, 0x236, 0xFF, 0xFF, 3};
// Written as 1 before the frame and shutter bytes of the IMX252 family and as 0 after them.
constexpr uint32_t kHold = 0x208;

constexpr BYTEPACE kPlain{true, 0, PAUSE_NONE, false};

// The exposure and frame length of one request: the frame F, the shutter S
// and whether the frame had to grow.
struct SONYPLAN {
    bool Long;
    uint32_t Frame;
    uint32_t Shutter;
};

// Long when the exposure does not fit before the margin: F = e + m, S = m;
// else F = V, S = V - e.
SONYPLAN PlanOf(uint32_t e, int64_t v, int32_t margin)
{
    // Compared in 64 bits, so a margin larger than V gives a negative limit instead of a wrapped
    // one. With V = 1000 and a margin of 10, e = 990 gives F = 1000 and S = 10, while e = 991
    // gives F = 1001 and S = 10. The shutter therefore does not fall below the margin.
    if (int64_t(e) > v - margin)
        return {true, uint32_t(e + uint32_t(margin)), uint32_t(margin)};
    return {false, uint32_t(v), uint32_t(v - e)};
}

int32_t MarginOf(SENSORCLASS sensorClass, int32_t roiMode)
{
    // Mode 0 takes the first margin and every other mode the second. Callers that pass a constant
    // 0 use the first margin whatever the ROI mode is.
    return RowOf(sensorClass).Margin[roiMode == 0 ? 0 : 1];
}

uint32_t ClampOf(const CSensorBase& sensor, int32_t exposure)
{
    // The request turns unsigned before the clamp, so -1 arrives as 0xFFFFFFFF, a very long
    // exposure and not a very short one. The row of the class chooses which limits apply.
    return Clamp(uint32_t(exposure), sensor.m_Geometry.m_ExposureTime, RowOf(sensor.Class()).DirectClamp);
}

// max(1, time units / 1,000,000) ms, the pause of the IMX250 and IMX990 families.
uint32_t ValuePause(const CSensorBase& sensor, uint32_t floor)
{
    // Integer division: 2,500,000 gives 2, and anything below 1,000,000 gives 0, which the floor
    // then raises. The IMX252 family passes a floor of 0 and so may not pause; the others pass 1.
    return std::max(floor, uint32_t(sensor.m_Geometry.m_ExposureTimeUs.Value) / 1000000u);
}

// A frame length written and, when every byte went, kept as the applied one.
int32_t WriteKeptFrame(CSensorBase& sensor, const SENSORBYTES& regs, uint32_t frame, FRAMEORDER order,
                       const BYTEPACE& pace)
{
    // After a failure the old applied length stays, so a request for the same new frame still
    // counts as a change and is sent again.
    if (!sensor.WriteSensorBytes(regs, frame, order, pace))
        return 0;
    sensor.m_FramePeriodApplied = int32_t(frame);
    return 1;
}

void Log(uint32_t lines, int32_t ok)
{
    CSensorBase::WriteDebugLog("SetExposureTime(%d) %s", int32_t(lines), ok ? "succeeded." : "failed.");
}

// IMX487, IMX536: the frame L, M, H, skipped in the short case when held;
// success by the shutter.
int32_t SetFrameAndShutter2D4(CSensorBase& sensor, int32_t exposure)
{
    const uint32_t e = ClampOf(sensor, exposure);
    const SONYPLAN plan =
        PlanOf(e, sensor.m_FramePeriodValue, MarginOf(sensor.Class(), sensor.m_Geometry.m_RoiMode));
    // A long plan writes the frame each time, even at an unchanged length. If the frame write
    // fails, the applied length stays as it was and the shutter still goes out.
    if ((plan.Long || uint32_t(sensor.m_FramePeriodApplied) != plan.Frame) &&
        sensor.WriteSensorBytes(kFrame2D4, plan.Frame, ORDER_LMH, kChecked))
        sensor.m_FramePeriodApplied = int32_t(plan.Frame);
    const int32_t ok = sensor.WriteSensorBytes(kShutter440, plan.Shutter, ORDER_LMH, kChecked);
    if (ok)
        sensor.m_Geometry.m_ExposureTime.Value = int32_t(e);
    return ok;
}

}  // namespace

// ---- IMX174 ------------------------------------------------------------------------------------------

int32_t CSensorIMX174::WriteFrameLength(uint32_t frame)
{
    return WriteKeptFrame(*this, kFrameImx174, frame, ORDER_LMH, kChecked);
}

int32_t CSensorIMX174::SetExposureTime(int32_t exposure)
{
    const uint32_t e = ClampOf(*this, exposure);
    SONYPLAN plan = PlanOf(e, m_FramePeriodValue, MarginOf(Class(), 0));
    // At this one window size the long frame is the exposure alone, while the shutter keeps the
    // margin: e = 2000 gives F = 2000, not 2000 plus the margin.
    if (plan.Long && m_Geometry.m_RoiWidth == 1056 && m_Geometry.m_RoiHeight == 950)
        plan.Frame = e;
    // A short plan whose frame is already in place moves only the shutter, which saves the frame
    // writes while the exposure changes inside one frame.
    if (plan.Long || uint32_t(m_FramePeriodApplied) != plan.Frame)
        WriteFrameLength(plan.Frame);
    const int32_t ok = WriteSensorBytes(kShutterImx174, plan.Shutter, ORDER_LMH, kChecked);
    Log(e, ok);
    if (ok)
        m_Geometry.m_ExposureTime.Value = int32_t(e);
    return ok;
}

// ---- IMX273 ------------------------------------------------------------------------------------------

int32_t CSensorIMX273::WriteFrameLength(uint32_t frame)
{
    // The byte order is chosen from the new length and the one now applied. It is worked out
    // before WriteKeptFrame replaces m_FramePeriodApplied, so it still sees the old length.
    return WriteKeptFrame(*this, kFrame210, frame, DownSafeOrder(frame, uint32_t(m_FramePeriodApplied)), kChecked);
}

int32_t CSensorIMX273::SetExposureTime(int32_t exposure)
{
    const uint32_t e = ClampOf(*this, exposure);
    const SONYPLAN plan = PlanOf(e, m_FramePeriodValue, MarginOf(Class(), 0));
    if (plan.Long || uint32_t(m_FramePeriodApplied) != plan.Frame)
        WriteFrameLength(plan.Frame);
    // The shutter is sent after the frame and its result alone is the answer; a failure leaves the
    // stored exposure unchanged.
    const int32_t ok = WriteSensorBytes(kShutter28D, plan.Shutter, ORDER_LMH, kChecked);
    Log(e, ok);
    if (ok)
        m_Geometry.m_ExposureTime.Value = int32_t(e);
    return ok;
}

// ---- IMX178 ------------------------------------------------------------------------------------------

int32_t CSensorIMX178::WriteFrameLength(uint32_t frame)
{
    return WriteSensorBytes(kFrameImx178, frame, ORDER_LMH, kPlain);
}

int32_t CSensorIMX178::SetExposureTime(int32_t exposure)
{
    const uint32_t e = uint32_t(exposure);
    const int64_t v = m_Geometry.m_FrameLength;
    // No clamp and no margin are used here, so an exposure may fill the frame: with V = 3000, e =
    // 3000 keeps the frame and gives shutter 0, and e = 3500 stretches the frame to 3500, again
    // with shutter 0.
    const bool longCase = int64_t(e) > v;
    const uint32_t frame = longCase ? e : uint32_t(v);
    // In the short case the frame is written only if the previous exposure was longer than V,
    // since that call had stretched it and V must be put back. The test needs the old
    // m_ExposureTime.Value, which is why it is replaced only at the end.
    if (longCase || int64_t(uint32_t(m_Geometry.m_ExposureTime.Value)) > v)
        WriteFrameLength(frame);
    const uint32_t shutter = frame - e;
    // A failed low byte ends the call before the other two bytes and before the stored exposure
    // changes, so the next call still compares with the previous exposure.
    if (!WriteSensorRegister(kShutterImx178.Low, shutter & 0xFF))
        return 0;
    WriteSensorRegister(kShutterImx178.Mid, (shutter >> 8) & 0xFF);
    WriteSensorRegister(kShutterImx178.High, (shutter >> 16) & 0xFF);
    m_Geometry.m_ExposureTime.Value = int32_t(e);
    return 1;
}

// ---- IMX226 ------------------------------------------------------------------------------------------

namespace {

// Registers 13 and 14 take a count of extra frames, not a frame length; a long exposure on this
// sensor is reached by adding whole frames.
constexpr SENSORBYTES kExtraFramesImx226{13, 14, 0, 0xFF, 0, 2};
constexpr SENSORBYTES kShutterImx226{11, 12, 0, 0xFF, 0, 2};

}  // namespace

int32_t CSensorIMX226::WriteFrameLength(uint32_t frames)
{
    return WriteSensorBytes(kExtraFramesImx226, frames, ORDER_LMH, kChecked);
}

int32_t CSensorIMX226::SetExposureTime(int32_t exposure)
{
    const uint32_t e = ClampOf(*this, exposure);
    // For this class the margin entry of the row is used as the number of lines in one frame,
    // chosen by ROI mode. The real margin is the 8 in the next line.
    const int64_t frame = MarginOf(Class(), m_Geometry.m_RoiMode);
    const bool longCase = int64_t(e) > frame - 8;
    // With a frame of 3000 lines, e = 7000 gives 7008 / 3000, cut to 2 extra frames, and a shutter
    // of 3 * 3000 - 7000 = 2000. At e = 2992 no frame is added and the shutter is 8, its smallest
    // value.
    const int64_t extra = longCase ? int64_t(std::max(0.0, std::trunc(double(e + 8) / double(frame)))) : 0;
    // Sent in the short case as well, with 0, so that extra frames left from an earlier long
    // exposure are taken back.
    WriteFrameLength(uint32_t(extra));
    const int64_t shutter = (extra + 1) * frame - e;
    WriteSensorRegisterChecked(kShutterImx226.Low, uint32_t(shutter) & 0xFF);
    if (!WriteSensorRegisterChecked(kShutterImx226.Mid, (uint32_t(shutter) >> 8) & 0xFF))
        return 0;
    m_Geometry.m_ExposureTime.Value = int32_t(e);
    return 1;
}

// ---- IMX250, IMX264 ------------------------------------------------------------------------------------

namespace {

// The frame length first (any failure ends with 0), then the shutter only
// when the exposure grew by 10 lines or more.
int32_t SetImx250Family(CSensorBase& sensor, int32_t exposure, bool pauseEvery)
{
    const uint32_t e = ClampOf(sensor, exposure);
    SENSORGEOMETRY& g = sensor.m_Geometry;
    const int64_t v = g.m_FrameLength;
    const uint32_t pause = ValuePause(sensor, 1);
    // At least 10 spare lines make the short case: v = 1000 and e = 990 write a frame of 1000 and
    // a shutter of 10. From e = 991 on, the long path below runs.
    if (v >= int64_t(e) + 10) {
        sensor.WriteSensorBytes(kFrame210, uint32_t(v), ORDER_HML, kChecked);
        // If the low byte fails, the call ends with the old exposure still stored, although the
        // frame length has already been sent.
        if (!sensor.WriteSensorRegisterChecked(kShutter28D12.Low, uint32_t(v - e) & 0xFF))
            return 0;
        sensor.WriteSensorRegisterChecked(kShutter28D12.Mid, (uint32_t(v - e) >> 8) & 0x0F);
        sensor.WriteSensorRegisterChecked(kShutter28D12.High, 0);
        g.m_ExposureTime.Value = int32_t(e);
        return 1;
    }
    const FRAMEORDER order = LongOrder(e, uint32_t(g.m_FrameLength), ORDER_HML);
    // ORDER_MHL takes PAUSE_FIRST for both sensors. Otherwise a pause is used only above 65535
    // lines, where the high byte is not 0: PAUSE_EVERY for the IMX264, which passes pauseEvery,
    // and PAUSE_FIRST for the IMX250.
    const uint8_t pauses = order == ORDER_MHL ? PAUSE_FIRST : (e >> 16) && pauseEvery ? PAUSE_EVERY
                                                             : (e >> 16)              ? PAUSE_FIRST
                                                                                      : PAUSE_NONE;
    if (!sensor.WriteSensorBytes(kFrame210, e, order, {false, pause, pauses, true}))
        return 0;
    // Compared with the exposure of the previous call, so the stored value may be replaced only
    // after this step. From a stored 2000, a request for 2009 leaves the shutter registers alone
    // and 2010 writes them.
    if (int64_t(e) >= int64_t(g.m_ExposureTime.Value) + 10 &&
        !sensor.WriteSensorBytes(kShutter28D12, 10, ORDER_LMH,
                                 {false, pause, uint8_t(pauseEvery ? PAUSE_EVERY : PAUSE_FIRST), true}))
        return 0;
    g.m_ExposureTime.Value = int32_t(e);
    return 1;
}

}  // namespace

int32_t CSensorIMX250::WriteFrameLength(uint32_t frame)
{
    return WriteSensorBytes(kFrame210, frame, ORDER_HML, kChecked);
}

int32_t CSensorIMX250::SetExposureTime(int32_t exposure)
{
    return SetImx250Family(*this, exposure, false);
}

int32_t CSensorIMX264::WriteFrameLength(uint32_t frame)
{
    return WriteSensorBytes(kFrame210, frame, ORDER_HML, kChecked);
}

int32_t CSensorIMX264::SetExposureTime(int32_t exposure)
{
    return SetImx250Family(*this, exposure, true);
}

// ---- IMX252, IMX265 ------------------------------------------------------------------------------------

namespace {

// Hold register 0x208 around the frame length and the shutter.
int32_t SetImx252Family(CSensorBase& sensor, int32_t exposure)
{
    const uint32_t e = ClampOf(sensor, exposure);
    SENSORGEOMETRY& g = sensor.m_Geometry;
    const int32_t margin = MarginOf(sensor.Class(), 0);
    const SONYPLAN plan = PlanOf(e, g.m_FrameLength, margin);
    const uint32_t pause = ValuePause(sensor, 0);
    int32_t ok = 1;
    sensor.WriteSensorRegisterChecked(kHold, 1);
    if (plan.Long) {
        const FRAMEORDER order = LongOrder(plan.Frame, uint32_t(g.m_FrameLength), ORDER_HLM);
        const uint8_t pauses = order == ORDER_HLM ? PAUSE_EVERY : order == ORDER_MHL ? PAUSE_FIRST : PAUSE_NONE;
        sensor.WriteSensorBytes(kFrame210, plan.Frame, order, {false, pause, pauses, false});
        // In the long case the hold is released and taken again between the two groups, so the
        // stretched frame is let through before the shutter is written. The short case does not
        // release it in between.
        sensor.WriteSensorRegisterChecked(kHold, 0);
        sensor.WriteSensorRegisterChecked(kHold, 1);
        sensor.WriteSensorBytes(kShutter28D12, uint32_t(margin), ORDER_LMH, kChecked);
        sensor.WriteSensorRegisterChecked(kHold, 0);
    } else {
        sensor.WriteSensorBytes(kFrame210, plan.Frame, ORDER_HML, kChecked);
        sensor.WriteSensorRegisterChecked(kHold, 1);
        // In this branch the low byte decides the answer. If it fails, the mid and high bytes are
        // left out and the old exposure stays stored, but the hold is still released below.
        ok = sensor.WriteSensorRegisterChecked(kShutter28D12.Low, plan.Shutter & 0xFF);
        if (ok) {
            sensor.WriteSensorRegisterChecked(kShutter28D12.Mid, (plan.Shutter >> 8) & 0x0F);
            sensor.WriteSensorRegisterChecked(kShutter28D12.High, 0);
        }
        sensor.WriteSensorRegisterChecked(kHold, 0);
    }
    if (ok)
        g.m_ExposureTime.Value = int32_t(e);
    // Must follow the assignment above, because the timer frame is computed from
    // m_ExposureTime.Value.
    if (sensor.m_TriggerMode == 1)
        sensor.WriteTriggerTiming(1);
    return ok;
}

// The time conversion of the IMX252 family: its line time by trigger
// variant and bit depth (8 or 16 bits, any other fails).
int32_t SetImx252FamilyTime(CSensorBase& sensor, int32_t exposure, int32_t triggerVariant, bool byDepth)
{
    const EXPOSUREROW& row = RowOf(sensor.Class());
    const SENSORGEOMETRY& g = sensor.m_Geometry;
    if (g.m_BitDepth != 8 && g.m_BitDepth != 16)
        return 0;
    // The second line time needs both trigger mode 1 and variant 1; any other combination takes
    // the first.
    double lineTime = sensor.m_TriggerMode == 1 && triggerVariant == 1 ? row.Line[1] : row.Line[0];
    // The IMX252 asks for this doubling at 16 bits. The IMX265 passes false and keeps one line
    // time for both depths.
    if (byDepth && g.m_BitDepth == 16)
        lineTime *= 2;
    return sensor.ApplyLineTime(Clamp(uint32_t(exposure), g.m_ExposureTimeUs, CLAMP_MIN_MAX), lineTime, true);
}

// The FPGA timer of the IMX252 family: line period by trigger variant, the
// frame of exposure + ROI height + `extra`.
void WriteImx252Timing(CSensorBase& sensor, int32_t triggerVariant, const uint8_t (&line)[2][2], uint32_t extra)
{
    const bool first = triggerVariant == 1;
    // With an exposure of 100 lines, a window of 1000 rows and an extra of 25, the timer frame is
    // 1125 lines.
    const uint32_t frame = uint32_t(sensor.m_Geometry.m_ExposureTime.Value) + uint32_t(sensor.m_Geometry.m_RoiHeight) +
                           extra;
    sensor.WriteFpgaTiming({true, uint8_t(first ? 1 : 2), false, line[first ? 0 : 1][0], line[first ? 0 : 1][1],
                            false, frame, 2, TIMING_AFTER_EXPOSURE_LINE, 100, false});
}

}  // namespace

int32_t CSensorIMX252::WriteFrameLength(uint32_t frame)
{
    return WriteSensorBytes(kFrame210, frame, ORDER_HML, kChecked);
}

int32_t CSensorIMX252::SetExposureTime(int32_t exposure)
{
    return SetImx252Family(*this, exposure);
}

int32_t CSensorIMX252::SetExposureTimeUs(int32_t exposure)
{
    return SetImx252FamilyTime(*this, exposure, m_TriggerVariant, true);
}

// The argument is not used: the timer is written as enabled on each call, and only the trigger
// variant chooses between the two line periods.
int32_t CSensorIMX252::WriteTriggerTiming(int32_t)
{
    // Each pair is low byte, then high byte: 32 + 256 = 288 for variant 1 and 67 + 256 = 323 for
    // the others.
    constexpr uint8_t kLine[2][2] = {{32, 1}, {67, 1}};
    WriteImx252Timing(*this, m_TriggerVariant, kLine, 25);
    return 1;
}

int32_t CSensorIMX265::WriteFrameLength(uint32_t frame)
{
    return WriteSensorBytes(kFrame210, frame, ORDER_HML, kChecked);
}

int32_t CSensorIMX265::SetExposureTime(int32_t exposure)
{
    return SetImx252Family(*this, exposure);
}

int32_t CSensorIMX265::SetExposureTimeUs(int32_t exposure)
{
    return SetImx252FamilyTime(*this, exposure, m_TriggerVariant, false);
}

int32_t CSensorIMX265::WriteTriggerTiming(int32_t)
{
    // Low byte first again: 64 + 2 * 256 = 576 for variant 1 and 103 + 2 * 256 = 615 for the
    // others.
    constexpr uint8_t kLine[2][2] = {{64, 2}, {103, 2}};
    WriteImx252Timing(*this, m_TriggerVariant, kLine, 19);
    return 1;
}

// ---- IMX487, IMX536 ------------------------------------------------------------------------------------

int32_t CSensorIMX487::WriteFrameLength(uint32_t frame)
{
    return WriteKeptFrame(*this, kFrame2D4, frame, ORDER_LMH, kChecked);
}

int32_t CSensorIMX487::SetExposureTime(int32_t exposure)
{
    const int32_t ok = SetFrameAndShutter2D4(*this, exposure);
    // Runs after the exposure is stored, because the timer frame is built from it. After a failed
    // shutter write it is built from the previous exposure.
    WriteTriggerTiming(0);
    return ok;
}

int32_t CSensorIMX487::WriteTriggerTiming(int32_t withEnable)
{
    const SENSORGEOMETRY& g = m_Geometry;
    const EXPOSUREROW& row = RowOf(Class());
    // ROI modes 1 and 17 take the second line period, and 16-bit output doubles either one. A
    // period of 300 becomes 600, sent below as low byte 88 and high byte 2.
    const double c = (g.m_RoiMode == 1 || g.m_RoiMode == 17 ? row.Line[1] : row.Line[0]) * (g.m_BitDepth == 16 ? 2 : 1);
    const uint32_t line = ToU32(c);
    const uint32_t frame = uint32_t(g.m_ExposureTime.Value) + uint32_t(g.m_RoiHeight) + 49;
    // An argument of 0 rewrites the periods with the enable off and a 0 in the second field; any
    // other value sets the enable and a 2.
    WriteFpgaTiming({withEnable != 0, uint8_t(withEnable ? 2 : 0), false, uint8_t(line), uint8_t(line >> 8), false,
                     frame, 3, TIMING_AFTER_ALL_BUT_FIRST, 10, false});
    return 1;
}

int32_t CSensorIMX536::WriteFrameLength(uint32_t frame)
{
    return WriteKeptFrame(*this, kFrame2D4, frame, ORDER_LMH, kChecked);
}

int32_t CSensorIMX536::SetExposureTime(int32_t exposure)
{
    return SetFrameAndShutter2D4(*this, exposure);
}

// ---- IMX535 --------------------------------------------------------------------------------------------

namespace {

// The same 10 ms that SetExposureTime puts by hand after each shutter byte.
constexpr BYTEPACE kImx535Pace{false, 10, PAUSE_EVERY, false};

}  // namespace

int32_t CSensorIMX535::WriteFrameLength(uint32_t frame)
{
    m_FramePeriodApplied = int32_t(frame);
    return WriteSensorBytes(kFrame2D4, frame, ORDER_HML, kImx535Pace);
}

int32_t CSensorIMX535::SetExposureTime(int32_t exposure)
{
    // In trigger mode 1 the request is stored unclamped and no sensor register is written; only
    // the FPGA timing goes out, so the sensor keeps its last frame and shutter.
    if (m_TriggerMode == 1) {
        m_Geometry.m_ExposureTime.Value = exposure;
        WriteTriggerTiming(0);
        return 1;
    }
    const uint32_t e = ClampOf(*this, exposure);
    const SONYPLAN plan = PlanOf(e, m_FramePeriodValue, MarginOf(Class(), m_Geometry.m_RoiMode));
    // LongOrder needs the length applied so far, so m_FramePeriodApplied is replaced only after
    // the bytes have been sent.
    const FRAMEORDER order =
        plan.Long ? LongOrder(plan.Frame, uint32_t(m_FramePeriodApplied), ORDER_HML) : ORDER_HML;
    WriteSensorBytes(kFrame2D4, plan.Frame, order, kImx535Pace);
    m_FramePeriodApplied = int32_t(plan.Frame);
    WriteSensorRegisterChecked(kShutter440.Low, plan.Shutter & 0xFF);
    Sleep(10);
    WriteSensorRegisterChecked(kShutter440.Mid, (plan.Shutter >> 8) & 0xFF);
    Sleep(10);
    const int32_t ok = WriteSensorRegisterChecked(kShutter440.High, (plan.Shutter >> 16) & 0xFF);
    Sleep(10);
    if (ok)
        m_Geometry.m_ExposureTime.Value = int32_t(e);
    WriteTriggerTiming(0);
    return ok;
}

int32_t CSensorIMX535::WriteTriggerTiming(int32_t withEnable)
{
    const bool eight = m_Geometry.m_BitDepth == 8;
    // The line period is 100 + 2 * 256 = 612 at 8 bits and 200 + 4 * 256 = 1224, twice that, at
    // any other depth. The frame is fixed at 237 + 11 * 256 = 3053 and does not follow the
    // exposure.
    WriteFpgaTiming({withEnable != 0, uint8_t(withEnable ? 2 : 0), false, uint8_t(eight ? 100 : 200),
                     uint8_t(eight ? 2 : 4), false, 237 | 11 << 8, 3, TIMING_AFTER_ALL_BUT_FIRST, 10, false});
    return 1;
}

// ---- IMX990, IMX991 --------------------------------------------------------------------------------------

namespace {

// Multiplied by the planned frame length, this gives the frame time in ms: 1000 lines take about
// 13 ms.
constexpr double kImx990FrameMsPerLine = 0.012961774681455677;

int32_t SetImx990Family(CSensorBase& sensor, int32_t exposure, const SENSORBYTES& shutterRegs, int32_t* frameTimeMs)
{
    const uint32_t e = uint32_t(exposure);
    SENSORGEOMETRY& g = sensor.m_Geometry;
    // The exposure is planned as passed, without ClampOf, and against the stored frame length; the
    // margin is that of mode 0 in each ROI mode.
    const SONYPLAN plan = PlanOf(e, g.m_FrameLength, MarginOf(sensor.Class(), 0));
    *frameTimeMs = ToI32(plan.Frame * kImx990FrameMsPerLine);
    const BYTEPACE pace{false, ValuePause(sensor, 1), PAUSE_EVERY, true};
    const FRAMEORDER order = plan.Long ? LongOrder(plan.Frame, uint32_t(g.m_FrameLength), ORDER_HML) : ORDER_HML;
    // The shutter is sent only after the frame has gone out. If either fails, the stored exposure
    // stays, and the trigger timing below then uses that old value.
    const int32_t ok = sensor.WriteSensorBytes(kFrame2D4, plan.Frame, order, pace) &&
                       sensor.WriteSensorBytes(shutterRegs, plan.Shutter, ORDER_LMH, pace);
    if (ok)
        g.m_ExposureTime.Value = int32_t(e);
    if (sensor.m_TriggerMode == 1)
        sensor.WriteTriggerTiming(1);
    return ok;
}

FPGATIMING Imx990Timing(const SENSORGEOMETRY& g, uint8_t line84, uint8_t line85, bool enable, bool hiRes)
{
    // An exposure of 100 lines and a window of 500 rows give a timer frame of 609.
    const uint32_t frame = uint32_t(g.m_ExposureTime.Value) + uint32_t(g.m_RoiHeight) + 9;
    return {enable, uint8_t(enable ? 2 : 0), false, line84, line85, false, frame, 3, TIMING_NO_PAUSE, 0, hiRes};
}

}  // namespace

int32_t CSensorIMX990::WriteFrameLength(uint32_t frame)
{
    return WriteSensorBytes(kFrame2D4, frame, ORDER_HML, {false, ValuePause(*this, 1), PAUSE_EVERY, true});
}

int32_t CSensorIMX990::SetExposureTime(int32_t exposure)
{
    return SetImx990Family(*this, exposure, kShutter440, &m_FrameTimeMs);
}

int32_t CSensorIMX990::WriteTriggerTiming(int32_t)
{
    // Boards with version bit 14 set get the shorter line period, 119 + 256 = 375; the others get
    // 195 + 2 * 256 = 707.
    const bool fast = GetBoardVersionBit14();
    WriteFpgaTiming(Imx990Timing(m_Geometry, fast ? 119 : 195, fast ? 1 : 2, true, false));
    return 1;
}

int32_t CSensorIMX991::WriteFrameLength(uint32_t frame)
{
    return WriteSensorBytes(kFrame2D4, frame, ORDER_HML, {false, ValuePause(*this, 1), PAUSE_EVERY, true});
}

int32_t CSensorIMX991::SetExposureTime(int32_t exposure)
{
    return SetImx990Family(*this, exposure, kShutter440Imx991, &m_FrameTimeMs);
}

int32_t CSensorIMX991::WriteTriggerTiming(int32_t)
{
    // FPGA register 23 is read once; a failed read counts as bit 0 clear.
    if (!m_FpgaReg23Read && m_Controller) {
        // Without a controller this block is skipped and the flag stays false, so a later call can
        // still read the register.
        m_Controller->ReadFpgaRegister(23, &m_FpgaReg23);
        m_FpgaReg23Read = true;
    }
    // Trigger mode 0 enables the timer on any board. Every other mode needs both bit 0 of register
    // 23 and board version bit 14 to be clear.
    const bool enable = m_TriggerMode == 0 || (!(m_FpgaReg23 & 1) && !GetBoardVersionBit14());
    WriteFpgaTiming(Imx990Timing(m_Geometry, 195, 2, enable, true));
    return 1;
}

// ---- IMX992, IMX993 --------------------------------------------------------------------------------------

namespace {

constexpr int32_t kImx992Shutter = 52;

int32_t SetImx992Family(CSensorBase& sensor, int32_t exposure, int32_t* frameTimeMs)
{
    const uint32_t e = ClampOf(sensor, exposure);
    SENSORGEOMETRY& g = sensor.m_Geometry;
    const int64_t v = sensor.m_FramePeriodValue;
    const bool longCase = int64_t(e) > v - kImx992Shutter;
    // Frame and shutter are both rounded up to even numbers. With v = 1001, e = 901 is short:
    // frame 1002, shutter 102. In the long case e = 1001 gives frame 1054 and shutter 52.
    const uint32_t frame = longCase ? (e + kImx992Shutter + 1) & ~1u : uint32_t(v + 1) & ~1u;
    const uint32_t shutter = longCase ? kImx992Shutter : (frame - e + 1) & ~1u;
    const BYTEPACE pace{false, ValuePause(sensor, 1), PAUSE_EVERY, true};
    const FRAMEORDER order = longCase ? LongOrder(frame, uint32_t(sensor.m_FramePeriodApplied), ORDER_HML) : ORDER_HML;
    int32_t ok = sensor.WriteSensorBytes(kFrame2D4, frame, order, pace);
    // Updated after the write, since the byte order above was chosen against the length applied
    // before.
    if (ok)
        sensor.m_FramePeriodApplied = int32_t(frame);
    ok = ok && sensor.WriteSensorBytes(kShutter440, shutter, ORDER_LMH, pace);
    // Stores the exposure that results from the rounding, not the one asked for: a request for 901
    // lines with v = 1001 is kept as 1002 - 102 = 900.
    if (ok)
        g.m_ExposureTime.Value = int32_t(frame - shutter);
    const bool sixteen = g.m_BitDepth == 16;
    // Written with the enable off and a fixed frame of 43 + 8 * 256 = 2091. The line period is
    // 356, or 712 at 16 bits.
    sensor.WriteFpgaTiming({false, 0, false, uint8_t(sixteen ? 200 : 100), uint8_t(sixteen ? 2 : 1), false,
                            43 | 8 << 8, 3, TIMING_NO_PAUSE, 0, false});
    // A pixel clock of 0 gives a line time of 0, and so a frame time of 0, instead of a division
    // by zero. The product with the frame is taken in 64 bits because it can pass 32.
    const double lineMs = g.m_PixelClockKHz ? sensor.m_LinePeriodApplied / 489.0 * 355.7 * 1000 / g.m_PixelClockKHz : 0;
    *frameTimeMs = int32_t(int64_t(ToU32(lineMs)) * frame / 1000);
    return ok;
}

}  // namespace

int32_t CSensorIMX992::WriteFrameLength(uint32_t frame)
{
    // The length is recorded as applied, since the next long exposure picks its byte order by
    // comparing with it.
    return WriteKeptFrame(*this, kFrame2D4, frame, ORDER_HML, {false, ValuePause(*this, 1), PAUSE_EVERY, true});
}

int32_t CSensorIMX992::SetExposureTime(int32_t exposure)
{
    return SetImx992Family(*this, exposure, &m_FrameTimeMs);
}

int32_t CSensorIMX993::WriteFrameLength(uint32_t frame)
{
    return WriteKeptFrame(*this, kFrame2D4, frame, ORDER_HML, {false, ValuePause(*this, 1), PAUSE_EVERY, true});
}

int32_t CSensorIMX993::SetExposureTime(int32_t exposure)
{
    return SetImx992Family(*this, exposure, &m_FrameTimeMs);
}
