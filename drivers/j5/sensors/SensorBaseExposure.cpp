// The exposure operations every class shares: the direct writers of the
// classes without a routine of their own, the getters, the time conversions
// of the exposure rows, and the byte and FPGA timer writers the class
// routines use.
#include "drivers/j5/sensors/SensorBase.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cmath>

using namespace j5exposure;

namespace {

// On the classes that write their exposure through the controller's FPGA, register 160 takes
// requests. Writing 4 there follows a new value in 226-229, writing 8 asks for the current value,
// and register 32 is polled until the answer stands in 98-101.
constexpr uint8_t kHeadExposureRegister = 226;
constexpr uint8_t kFpgaExposureLow = 0xE2;
constexpr uint8_t kHeadRequest = 160;
constexpr uint8_t kHeadRequestExposure = 4;
constexpr uint8_t kHeadRequestRead = 8;
constexpr uint8_t kHeadBusy = 32;
constexpr uint8_t kHeadExposureRead = 98;
// With the 5 ms pause, the pauses alone bound the wait in GetExposureTime at 100 x 5 = 500 ms; the
// polls themselves add to that.
constexpr int32_t kHeadWaitRounds = 100;
constexpr uint32_t kHeadWaitPauseMs = 5;
// One time unit is 100 microseconds. The fields and parameters named Us hold these units, so 25000
// means 2.5 s; only ApplyExposureUs and WritePk92Exposure take real microseconds.
constexpr double kTimeUnitsPerSecond = 10000;

// PK92 sends its time straight to the FPGA in WritePk92Exposure and records no line count, so
// GetExposureTime has nothing to report for it. Its time can still be read, which is why
// GetExposureTimeUs turns away PK28 alone.
bool HasNoExposure(SENSORCLASS sensorClass)
{
    return sensorClass == SENSOR_PK28 || sensorClass == SENSOR_PK92;
}

}  // namespace

// ---- the direct writers ---------------------------------------------------------------------------

int32_t CSensorBase::SetExposureTime(int32_t exposure)
{
    // The table row of the class picks both the clamp and the register layout. The cases differ in
    // when range.Value is recorded and what is returned, and the getters and WriteFpgaTiming rely
    // on that recorded value.
    const EXPOSUREROW& row = RowOf(m_Class);
    SENSORRANGE& range = m_Geometry.m_ExposureTime;
    const uint32_t e = Clamp(uint32_t(exposure), range, row.DirectClamp);
    switch (row.Direct) {
    case DIRECT_NONE:
        return 0;
    case DIRECT_SENSOR:
        // Recorded before the write, so the new value stays in range.Value even when the register
        // write reports failure. DIRECT_SENSOR_OK below records only after success.
        range.Value = int32_t(e);
        return WriteSensorRegister(row.Register, e);
    case DIRECT_SENSOR_OK:
        if (!WriteSensorRegister(row.Register, e))
            return 0;
        range.Value = int32_t(e);
        return 1;
    case DIRECT_SPLIT_12:
        // The high part is sent only once the low byte was accepted: 0x5A3 goes out as 0xA3, then
        // 0x05 under HighMask. The value is recorded and 1 returned whatever the writes report.
        if (WriteSensorRegister(row.Register, e & 0xFF))
            WriteSensorRegister(row.HighRegister, (e >> 8) & row.HighMask);
        range.Value = int32_t(e);
        return 1;
    case DIRECT_HEAD_24: {
        const SENSORBYTES regs{kHeadExposureRegister, kHeadExposureRegister + 1, kHeadExposureRegister + 2, 0xFF, 0xFF,
                               3};
        // Three bytes go to 226-228, low byte first. row.Result then decides two things
        // separately: whether the value is recorded, and whether the caller sees the write result
        // or a plain 1.
        const int32_t written = WriteSensorBytes(regs, e, ORDER_LMH, {true, 0, PAUSE_NONE, false});
        if (row.Result == RESULT_RECORD_ONE)
            range.Value = int32_t(e);
        return row.Result == RESULT_NO_RECORD_OK ? written : 1;
    }
    case DIRECT_FPGA_16:
        // The low byte decides the result: if it fails, the high byte is not sent and the old
        // value stays recorded. Only the low 16 bits of e reach the registers.
        if (!m_Controller || !m_Controller->WriteFpgaRegister(kFpgaExposureLow, uint8_t(e)))
            return 0;
        m_Controller->WriteFpgaRegister(kFpgaExposureLow + 1, uint8_t(e >> 8));
        range.Value = int32_t(e);
        return 1;
    case DIRECT_FPGA_Q57:
        // The chain stops at the first failed byte, and the value is recorded only when all three
        // were written, while the result is 1 either way. WriteFpgaTiming sends the recorded
        // exposure to the same three registers.
        if (m_Controller && m_Controller->WriteFpgaRegister(133, uint8_t(e)) &&
            m_Controller->WriteFpgaRegister(134, uint8_t(e >> 8)) &&
            m_Controller->WriteFpgaRegister(155, uint8_t(e >> 16)))
            range.Value = int32_t(e);
        return 1;
    case DIRECT_FPGA_32:
    case DIRECT_FPGA_32_PACED: {
        if (!m_Controller)
            return 0;
        // Bytes go to 226-229, low byte first; 0x00012345 is sent as 0x45, 0x23, 0x01, 0x00. The
        // paced variant waits 10 ms after each.
        for (uint8_t i = 0; i < 4; ++i) {
            m_Controller->WriteFpgaRegister(uint8_t(kHeadExposureRegister + i), uint8_t(e >> (8 * i)));
            if (row.Direct == DIRECT_FPGA_32_PACED)
                Sleep(10);
        }
        // The request must follow all four bytes, and its result alone decides whether the value
        // is recorded and success reported.
        if (!m_Controller->WriteFpgaRegister(kHeadRequest, kHeadRequestExposure))
            return 0;
        range.Value = int32_t(e);
        return 1;
    }
    }
    return 0;
}

// ---- getters -------------------------------------------------------------------------------------

int32_t CSensorBase::GetExposureTime(int32_t* exposure)
{
    if (!exposure || HasNoExposure(m_Class))
        return 0;
    const DIRECTWRITE direct = RowOf(m_Class).Direct;
    // These classes are read back from the registers SetExposureTime wrote, so the result does not
    // depend on range.Value, which some of them never record.
    if (direct == DIRECT_HEAD_24) {
        uint32_t value = 0;
        for (uint32_t i = 0; i < 3; ++i) {
            int32_t byte = 0;
            ReadSensorRegister(kHeadExposureRegister + i, &byte);
            value |= uint32_t(byte & 0xFF) << (8 * i);
        }
        *exposure = int32_t(value);
        return 1;
    }
    // Classes other than the 32-bit FPGA ones answer from the recorded value without touching the
    // hardware.
    if (direct != DIRECT_FPGA_32 && direct != DIRECT_FPGA_32_PACED) {
        *exposure = m_Geometry.m_ExposureTime.Value;
        return 1;
    }
    // The head copies its exposure into 98-101 on request 8.
    if (!m_Controller || !m_Controller->WriteFpgaRegister(kHeadRequest, kHeadRequestRead))
        return 1;
    bool ready = false;
    for (int32_t round = 0; round < kHeadWaitRounds && !ready; ++round) {
        uint8_t busy = 0;
        // The two variants wait differently: one leaves it to WaitFpgaResponse, the paced one
        // tests bit 0 of register 32 itself. There a failed read also ends the wait, and the byte
        // reads below then decide.
        if (direct == DIRECT_FPGA_32)
            ready = WaitFpgaResponse(kHeadBusy) != 0;
        else
            ready = !m_Controller->ReadFpgaRegister(kHeadBusy, &busy) || !(busy & 1);
        if (!ready)
            Sleep(kHeadWaitPauseMs);
    }
    uint32_t value = 0;
    // One failed byte stops the loop and clears ready, so a partly assembled value is never handed
    // out.
    for (uint8_t i = 0; ready && i < 4; ++i) {
        uint8_t byte = 0;
        ready = m_Controller->ReadFpgaRegister(uint8_t(kHeadExposureRead + i), &byte);
        value |= uint32_t(byte) << (8 * i);
    }
    // After a timeout or a failed read the caller's variable stays untouched and the result is
    // still 1, so a caller should set it beforehand.
    if (ready)
        *exposure = int32_t(value);
    return 1;
}

int32_t CSensorBase::GetExposureTimeUs(int32_t* exposure)
{
    // The value is in units of 100 microseconds, as last recorded by the setters; nothing is read
    // from the device.
    if (!exposure || m_Class == SENSOR_PK28)
        return 0;
    *exposure = m_Geometry.m_ExposureTimeUs.Value;
    return 1;
}

namespace {

// The Q57ZELT's line time in time units; 0 without a pixel clock.
double Q57LineTime(const SENSORGEOMETRY& g)
{
    const EXPOSUREROW& row = RowOf(SENSOR_Q57ZELT);
    // Pixels divided by kHz give milliseconds, and the factor 10 turns those into time units. The
    // zero clock is caught here so that callers only need to test for a positive line time.
    return g.m_PixelClockKHz ? (g.m_LineLength * row.Line[0] + row.Offset[0]) * 10 / g.m_PixelClockKHz : 0;
}

}  // namespace

int32_t CSensorBase::GetExposureTimeUsMin(int32_t* v)
{
    // The bound is computed from the current line length and clock, so it moves with them: at 0.5
    // units per line and a Min of 10 lines it is 5. It never drops below 1, even without a pixel
    // clock. A null pointer falls through to RangeGetter.
    if (RowOf(m_Class).Route == ROUTE_Q57 && v) {
        *v = std::max(1, ToI32(Q57LineTime(m_Geometry) * m_Geometry.m_ExposureTime.Min));
        return 1;
    }
    return RangeGetter(RANGE_EXPOSURE_US_MIN, m_Geometry.m_ExposureTimeUs.Min, v);
}

int32_t CSensorBase::GetExposureTimeUsMax(int32_t* v)
{
    if (RowOf(m_Class).Route == ROUTE_Q57 && v) {
        *v = std::max(1, ToI32(Q57LineTime(m_Geometry) * m_Geometry.m_ExposureTime.Max));
        return 1;
    }
    return RangeGetter(RANGE_EXPOSURE_US_MAX, m_Geometry.m_ExposureTimeUs.Max, v);
}

// ---- time conversions ----------------------------------------------------------------------------

void CSensorBase::RecordTime(uint32_t units)
{
    // Keeps the unit value and the seconds in step: 25000 units are stored together with 2.5 s. No
    // register is written.
    m_Geometry.m_ExposureTimeUs.Value = int32_t(units);
    m_Geometry.m_ExposureSecValue = units / kTimeUnitsPerSecond;
}

namespace {

// The line count of a time at a line time, and the time then recorded: at
// least 1 line (or Min with `floorMin`), at most Max, the time of the bound
// that was taken.
struct LINECOUNT {
    uint32_t Lines;
    uint32_t Recorded;
};

// With a line time of 0.5 and t = 100 the count is 200; a Max of 150 cuts it to 150 and records
// 75. Raising 0 to 1 line leaves Recorded at t, since only the Min and Max bounds replace it.
LINECOUNT LinesAt(uint32_t t, double lineTime, const SENSORRANGE& range, bool floorMin)
{
    LINECOUNT count{ToU32(t / lineTime), t};
    if (floorMin && count.Lines < uint32_t(range.Min)) {
        count.Lines = uint32_t(range.Min);
        count.Recorded = ToU32(range.Min * lineTime);
    }
    if (!floorMin && count.Lines == 0)
        count.Lines = 1;
    if (count.Lines > uint32_t(range.Max)) {
        count.Lines = uint32_t(range.Max);
        count.Recorded = ToU32(range.Max * lineTime);
    }
    return count;
}

}  // namespace

int32_t CSensorBase::ApplyLineTime(uint32_t t, double lineTime, bool floorMin)
{
    // Written as a negated comparison so that NaN is turned away along with zero and negative line
    // times before the division in LinesAt.
    if (!(lineTime > 0))
        return 0;
    const LINECOUNT count = LinesAt(t, lineTime, m_Geometry.m_ExposureTime, floorMin);
    // The time is recorded only after the line count was accepted, so a failed write leaves the
    // previous time in place.
    if (!SetExposureTime(int32_t(count.Lines)))
        return 0;
    m_Geometry.m_ExposureTimeUs.Value = int32_t(count.Recorded);
    return 1;
}

int32_t CSensorBase::SetExposureTimeUs(int32_t exposure)
{
    const EXPOSUREROW& row = RowOf(m_Class);
    SENSORGEOMETRY& g = m_Geometry;
    uint32_t t = uint32_t(exposure);
    // Zero has to be tested before the clamp below, which could otherwise lift it to the minimum
    // time and make it look valid.
    const bool failsAtZero = row.Route == ROUTE_LINES || row.Route == ROUTE_KAI || row.Route == ROUTE_Q57;
    if (failsAtZero && t == 0)
        return 0;
    if (row.ClampTime)
        t = Clamp(t, g.m_ExposureTimeUs, CLAMP_MIN_MAX);
    switch (row.Route) {
    case ROUTE_NONE:
    case ROUTE_OWN:
        return 0;
    case ROUTE_PASS:
        return SetExposureTime(int32_t(t));
    case ROUTE_LINES: {
        if (g.m_PixelClockKHz == 0 || g.m_LineLength == 0)
            return 0;
        // A line of 2000 pixels at 40000 kHz takes 0.5 units, or 50 microseconds, so t = 100
        // becomes 200 lines.
        const double lineTime = double(g.m_LineLength) * 10 / g.m_PixelClockKHz;
        return ApplyLineTime(t, lineTime, false);
    }
    case ROUTE_FIXED: {
        // With a nonzero Line[1] the line time scales with the line length as Line[0] / Line[1];
        // otherwise Line[0] is itself the line time. The pixel clock plays no part on this route.
        const double lineTime = row.Line[1] != 0 ? g.m_LineLength * row.Line[0] / row.Line[1] : row.Line[0];
        return ApplyLineTime(t, lineTime, false);
    }
    case ROUTE_KAI: {
        if (g.m_PixelClockKHz == 0)
            return 0;
        const double lineTime = row.Line[0] / g.m_PixelClockKHz;
        // The register counts the other way round: a longer time gives a smaller value. That is
        // why hitting Min below records the time of Max lines, and hitting Max the time of Min
        // lines. The signed 64-bit type lets a negative difference reach the Min test.
        int64_t lines = ToI32(row.Offset[0] - t / lineTime);
        uint32_t recorded = t;
        if (lines < g.m_ExposureTime.Min) {
            lines = g.m_ExposureTime.Min;
            recorded = ToU32(g.m_ExposureTime.Max * lineTime);
        }
        if (lines > g.m_ExposureTime.Max) {
            lines = g.m_ExposureTime.Max;
            recorded = ToU32(g.m_ExposureTime.Min * lineTime);
        }
        if (!SetExposureTime(int32_t(lines)))
            return 0;
        g.m_ExposureTimeUs.Value = int32_t(recorded);
        return 1;
    }
    case ROUTE_Q57: {
        const double lineTime = Q57LineTime(g);
        // A time shorter than one line fails here; LinesAt with floorMin would instead raise it to
        // Min lines.
        if (!(lineTime > 0) || ToU32(t / lineTime) == 0)
            return 0;
        const LINECOUNT count = LinesAt(t, lineTime, g.m_ExposureTime, true);
        if (!SetExposureTime(int32_t(count.Lines)))
            return 0;
        g.m_ExposureTimeUs.Value = int32_t(std::max<uint32_t>(1, count.Recorded));
        return 1;
    }
    case ROUTE_SCALE:
    case ROUTE_CLOCK:
    case ROUTE_G1467X:
    case ROUTE_IMX226: {
        // SensorValueOfTime takes t by reference and may replace it, so the time recorded after
        // the write is the one actually used.
        const uint32_t value = SensorValueOfTime(t);
        if (!SetExposureTime(int32_t(value)))
            return 0;
        g.m_ExposureTimeUs.Value = int32_t(t);
        return 1;
    }
    case ROUTE_US:
    case ROUTE_NS:
        // One unit is 100 microseconds or 100000 nanoseconds. The products are formed in 64 bits
        // because t x 100000 exceeds 32 bits from t = 42950 on.
        if (!ApplyTime(uint64_t(t) * 100, uint64_t(t) * 100000))
            return 0;
        RecordAppliedTime(t / kTimeUnitsPerSecond);
        return 1;
    }
    return 0;
}

uint32_t CSensorBase::SensorValueOfTime(uint32_t& t)
{
    const EXPOSUREROW& row = RowOf(m_Class);
    const SENSORGEOMETRY& g = m_Geometry;
    switch (row.Route) {
    case ROUTE_SCALE:
        // Line[0] and Line[1] are cut to integers first, then multiplied and divided in 64 bits,
        // so the quotient rounds down.
        return ToU32(double(uint64_t(t) * uint64_t(row.Line[0]) / uint64_t(row.Line[1])));
    case ROUTE_CLOCK:
        // The value is a count of pixel clocks: at 40000 kHz one unit gives 40000 x 1 / 10 = 4000.
        return ToU32(double(uint64_t(uint32_t(g.m_PixelClockKHz)) * t / 10));
    case ROUTE_G1467X:
        // A time outside the range jumps to a bound by direction: to Max if it lies above the
        // recorded time, otherwise to Min. The caller's t changes with it.
        if (t < uint32_t(g.m_ExposureTimeUs.Min) || t > uint32_t(g.m_ExposureTimeUs.Max))
            t = uint32_t(g.m_ExposureTimeUs.Value) < t ? uint32_t(g.m_ExposureTimeUs.Max)
                                                       : uint32_t(g.m_ExposureTimeUs.Min);
        // Both divisions round down: t = 1000 gives 50 - 25 = 25, then 6.
        return (t / 20u - 25u) / 4u;
    case ROUTE_IMX226: {
        const bool mode0 = g.m_RoiMode == 0;
        const double x = double(uint64_t(uint32_t(g.m_PixelClockKHz)) * t);
        return ToU32((x - row.Offset[mode0 ? 0 : 1]) / row.Line[mode0 ? 0 : 1] / 10);
    }
    default:
        return 0;
    }
}

int32_t CSensorBase::ApplyTime(uint64_t microseconds, uint64_t nanoseconds)
{
    // Both forms of the same time are passed in and the route picks one. Anything but ROUTE_NS
    // goes to ApplyExposureUs, so callers check the route first.
    return RowOf(m_Class).Route == ROUTE_NS ? ApplyExposureNs(nanoseconds) : ApplyExposureUs(microseconds);
}

void CSensorBase::RecordAppliedTime(double seconds)
{
    SENSORGEOMETRY& g = m_Geometry;
    // For these two classes the seconds argument is ignored: m_ExposureSecValue stays as it stands
    // and the unit value is derived from it.
    if (m_Class == SENSOR_QP29 || m_Class == SENSOR_IMX675) {
        g.m_ExposureTimeUs.Value = ToI32(g.m_ExposureSecValue * kTimeUnitsPerSecond);
        return;
    }
    g.m_ExposureSecValue = seconds;
    g.m_ExposureTimeUs.Value = ToI32(seconds * kTimeUnitsPerSecond);
}

int32_t CSensorBase::SetExposureSec(double seconds)
{
    const TIMEROUTE route = RowOf(m_Class).Route;
    // NaN must be refused before the clamp, because std::min and std::max would quietly turn it
    // into the minimum exposure.
    if ((route != ROUTE_US && route != ROUTE_NS) || std::isnan(seconds))
        return 0;
    const SENSORGEOMETRY& g = m_Geometry;
    const double s = std::max(g.m_ExposureSecMin, std::min(seconds, g.m_ExposureSecMax));
    // The clamped time can still be NaN if m_ExposureSecMin is. For 0.01 s the calls get 10000
    // microseconds and 10000000 nanoseconds, and RecordAppliedTime then derives 100 units.
    if (std::isnan(s) || !ApplyTime(ToU64(s * 1e6), ToU64(s * 1e9)))
        return 0;
    RecordAppliedTime(s);
    return 1;
}

namespace {

// The line time C x 1000 / clock of the Sony rows, C doubled at 16 bits.
double SonyLineTime(double c, const SENSORGEOMETRY& g)
{
    // The result is in microseconds: C = 500 at 50000 kHz gives 10, and 20 at 16 bits. The clock
    // must not be zero; both callers check it on entry.
    return (g.m_BitDepth == 16 ? 2 * c : c) * 1000 / g.m_PixelClockKHz;
}

uint32_t AtLeastOne(double lines)
{
    return std::max<uint32_t>(1, ToU32(lines));
}

}  // namespace

int32_t CSensorBase::ApplyExposureUs(uint64_t microseconds)
{
    const EXPOSUREROW& row = RowOf(m_Class);
    const SENSORGEOMETRY& g = m_Geometry;
    // The two exempt classes do not divide by the clock: IMX174 has a fixed line time in its row,
    // and PK92 writes the microseconds themselves.
    if (g.m_PixelClockKHz == 0 && m_Class != SENSOR_IMX174 && m_Class != SENSOR_PK92)
        return 0;
    const double us = double(microseconds);
    const SENSORRANGE& range = g.m_ExposureTime;
    uint32_t lines = 0;
    switch (m_Class) {
    case SENSOR_IMX174:
        lines = AtLeastOne((us - row.Offset[0]) / row.Line[0]);
        break;
    case SENSOR_Y54ZELT:
        // This class counts pixel clocks rather than lines: 1000 microseconds at 40000 kHz make
        // 40000, less the row's offset.
        lines = Clamp(ToU32(us / 1000 * g.m_PixelClockKHz - row.Offset[0]), range, CLAMP_MIN_MAX);
        break;
    case SENSOR_IMX273: {
        const bool whole = g.m_RoiWidth == g.m_MaxWidth && g.m_RoiHeight == g.m_MaxHeight;
        // The constant depends on the readout: in mode 0 the full frame takes Line[0] and a
        // cropped one Line[1]; half modes take Line[2], and the remaining modes share Line[0] with
        // the full frame.
        const double c = g.m_RoiMode == 0 ? (whole ? row.Line[0] : row.Line[1])
                                          : (IsHalfMode(g.m_RoiMode) ? row.Line[2] : row.Line[0]);
        lines = AtLeastOne((us - row.Offset[0]) / (c * 1000 / g.m_PixelClockKHz));
        break;
    }
    case SENSOR_IMX536:
        lines = AtLeastOne((us - row.Offset[0]) / SonyLineTime(g.m_RoiMode == 0 ? row.Line[0] : row.Line[1], g));
        break;
    case SENSOR_IMX675:
        lines = AtLeastOne(us / (row.Line[0] / g.m_PixelClockKHz));
        break;
    case SENSOR_IMX992:
    case SENSOR_IMX993: {
        // The line time scales with m_LinePeriodApplied, so the line period has to be set before
        // the exposure. While it is 0 the check below refuses the exposure.
        const double lineTime = m_LinePeriodApplied / row.Line[0] * row.Line[1] * 1000 / g.m_PixelClockKHz;
        if (!(lineTime > 0))
            return 0;
        lines = AtLeastOne((us - row.Offset[0]) / lineTime);
        break;
    }
    case SENSOR_NP62:
        lines = Clamp(ToU32(us / (row.Line[0] / g.m_PixelClockKHz)), range, CLAMP_MIN_MAX);
        break;
    case SENSOR_QH62:
    case SENSOR_RK94: {
        // For QH62 the line length is divided as an integer, so a length below Line[0] gives 0 and
        // is refused by the check below. RK94 uses only the clock.
        const double lineTime = m_Class == SENSOR_QH62 ? double(g.m_LineLength / int32_t(row.Line[0])) * 1000 /
                                                             g.m_PixelClockKHz
                                                       : row.Line[0] / g.m_PixelClockKHz;
        if (!(lineTime > 0))
            return 0;
        // Only the lower bound is applied here; an upper one is left to SetExposureTime.
        lines = std::max(ToU32(us / lineTime), uint32_t(range.Min));
        break;
    }
    case SENSOR_KP76:
        lines = ToU32(us * g.m_PixelClockKHz / row.Line[0] / 1000);
        break;
    case SENSOR_PK92:
        // Leaves without SetExposureTime, so m_ExposureTime.Value is not changed by a PK92
        // exposure.
        return WritePk92Exposure(microseconds);
    default:
        return 0;
    }
    return SetExposureTime(int32_t(lines));
}

int32_t CSensorBase::WritePk92Exposure(uint64_t microseconds)
{
    if (!m_Controller)
        return 0;
    int32_t written = 1;
    // The low 16 bits go out low byte first: 1000 is 0x03E8, so 241 gets 0xE8 and 242 gets 0x03.
    // The second byte is sent even if the first failed, and either failure makes the result 0.
    for (uint8_t i = 0; i < 2; ++i) {
        const uint8_t reg = uint8_t(241 + i);
        const uint8_t value = uint8_t(microseconds >> (8 * i));
        const bool ok = m_Controller->WriteFpgaRegister(reg, value);
        WriteDebugLog("FPGA reg0x%X=0x%X write %s.", reg, value, ok ? "succeeded" : "failed");
        Sleep(10);
        written &= ok ? 1 : 0;
    }
    return written;
}

int32_t CSensorBase::ApplyExposureNs(uint64_t nanoseconds)
{
    const EXPOSUREROW& row = RowOf(m_Class);
    const SENSORGEOMETRY& g = m_Geometry;
    if (g.m_PixelClockKHz == 0)
        return 0;
    const double ns = double(nanoseconds);
    uint32_t lines = 0;
    switch (m_Class) {
    case SENSOR_GLUX9701: {
        if (g.m_ShortExposureMode)
            return 0;
        // Whole nanoseconds per line: 2000 pixels at 40000 kHz give 50000. The 64-bit cast keeps
        // the product from overflowing, and a quotient cut to 0 is refused below.
        const int64_t lineTime = int64_t(g.m_LineLength) * 1000000 / g.m_PixelClockKHz;
        if (lineTime <= 0)
            return 0;
        lines = ToU32(std::max(1.0, ns / double(lineTime)));
        break;
    }
    case SENSOR_IMX487:
    case SENSOR_IMX535: {
        double c = IsHalfMode(g.m_RoiMode) ? row.Line[1] : row.Line[0];
        // Outside trigger mode 0 the IMX535 uses Line[0] even in half modes; the IMX487 follows
        // the ROI mode alone.
        if (m_Class == SENSOR_IMX535 && m_TriggerMode != 0)
            c = row.Line[0];
        const double lineTime = SonyLineTime(c, g) * 1000;
        if (!(lineTime > 0))
            return 0;
        // Trigger mode 1 has its own offset and gives up the readout lines plus one more: a time
        // worth 20 lines becomes 20 - 4 - 1 = 15, or 11 in a half mode. It may reach 0 lines,
        // while the other modes keep at least 1.
        lines = m_TriggerMode == 1
                    ? ToU32(std::max(0.0, (ns - row.Offset[1]) / lineTime - ReadoutOffsetLines() - 1))
                    : ToU32(std::max(1.0, (ns - row.Offset[0]) / lineTime));
        break;
    }
    case SENSOR_IMX990:
    case SENSOR_IMX991: {
        // The row holds these line times directly in nanoseconds, chosen by board version bit 14
        // first and then by whether the effective height equals the ROI height.
        const double lineTime = GetBoardVersionBit14()                          ? row.Line[0]
                                : g.m_EffectiveHeight == g.m_RoiHeight ? row.Line[1]
                                                                               : row.Line[2];
        lines = AtLeastOne((ns - row.Offset[0]) / lineTime);
        break;
    }
    default:
        return 0;
    }
    return SetExposureTime(int32_t(lines));
}

int32_t CSensorBase::ReadoutOffsetLines() const
{
    return IsHalfMode(m_Geometry.m_RoiMode) ? 8 : 4;
}

// ---- the writers of the class routines ---------------------------------------------------------------

int32_t CSensorBase::WriteSensorBytes(const SENSORBYTES& regs, uint32_t value, FRAMEORDER order, const BYTEPACE& pace)
{
    const uint32_t low[2] = {regs.Low, value & 0xFF};
    const uint32_t mid[2] = {regs.Mid, (value >> 8) & regs.MidMask};
    const uint32_t high[2] = {regs.High, (value >> 16) & regs.HighMask};
    // The order is arranged by pointers, which also lets the loop recognise the high byte by its
    // address wherever it ends up.
    const uint32_t* sequence[3] = {low, mid, high};
    switch (order) {
    case ORDER_LMH: break;
    case ORDER_HML: sequence[0] = high, sequence[2] = low; break;
    case ORDER_MHL: sequence[0] = mid, sequence[1] = high, sequence[2] = low; break;
    case ORDER_HLM: sequence[0] = high, sequence[1] = low, sequence[2] = mid; break;
    }
    int32_t all = 1;
    for (int32_t i = 0; i < 3; ++i) {
        // With two registers the high byte is passed over, along with its pause, but it keeps its
        // place in the sequence.
        if (regs.Count == 2 && sequence[i] == high)
            continue;
        const int32_t ok = pace.Plain ? WriteSensorRegister(sequence[i][0], sequence[i][1])
                                      : WriteSensorRegisterChecked(sequence[i][0], sequence[i][1]);
        // The PauseAfter bits count positions in the sequence, not bytes: with ORDER_HLM, bit 0
        // pauses after the high byte. The pause also comes before a stop on failure.
        if (pace.PauseMs && (pace.PauseAfter & (1 << i)))
            Sleep(pace.PauseMs);
        if (!ok) {
            all = 0;
            if (pace.StopOnFailure)
                return 0;
        }
    }
    return all;
}

void CSensorBase::WriteFpgaTiming(const FPGATIMING& timing)
{
    auto verified = [&](uint8_t reg, uint8_t value) {
        return timing.HiRes ? WriteFpgaRegisterVerifiedHiRes(reg, value) : WriteFpgaRegisterVerified(reg, value);
    };
    // Plain writes are skipped without a controller, though their pause still takes place. No
    // result is passed on, so the caller cannot learn of a failed write from here.
    auto write = [&](uint8_t reg, uint8_t value, bool plain, bool pause) {
        if (plain && m_Controller)
            m_Controller->WriteFpgaRegister(reg, value);
        else if (!plain)
            verified(reg, value);
        if (pause && timing.PauseMs)
            Sleep(timing.PauseMs);
    };
    // The pace levels build on each other: exposure bytes only, then the line registers too, then
    // also the frame bytes and the final start. PauseMs of 0 turns them all off.
    const bool afterAll = timing.Pace == TIMING_AFTER_ALL_BUT_FIRST;
    const bool afterExposure = timing.Pace != TIMING_NO_PAUSE;
    const bool afterLine = afterAll || timing.Pace == TIMING_AFTER_EXPOSURE_LINE;
    // The timer is set to 0 before its values change and started again only after the last of
    // them, when EnableAfter is nonzero.
    if (timing.EnableBefore)
        write(kTimerStart, 0, false, false);
    // The exposure comes from the recorded value, so it must be recorded before this call.
    // Register 156 adds bits 24-27 where the class uses it.
    const uint32_t e = uint32_t(m_Geometry.m_ExposureTime.Value);
    write(133, uint8_t(e), false, afterExposure);
    write(134, uint8_t(e >> 8), false, afterExposure);
    write(155, uint8_t(e >> 16), false, afterExposure);
    if (timing.Exposure156)
        write(156, uint8_t((e >> 24) & 0x0F), false, afterExposure);
    write(84, timing.Line84, timing.PlainLineAndFrame, afterLine);
    write(85, timing.Line85, timing.PlainLineAndFrame, afterLine);
    // FrameBytes sets how many bytes are sent from register 80 up, low byte first. A fourth byte
    // keeps only its low four bits, which limits the frame value to 28 bits.
    for (int32_t i = 0; i < timing.FrameBytes; ++i)
        write(uint8_t(80 + i), uint8_t((timing.Frame >> (8 * i)) & (i == 3 ? 0x0F : 0xFF)),
              timing.PlainLineAndFrame, afterAll);
    if (timing.EnableAfter)
        write(kTimerStart, timing.EnableAfter, false, afterAll);
}

int32_t CSensorBase::WriteTriggerTiming(int32_t) { return 0; }
