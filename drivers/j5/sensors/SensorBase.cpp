/*
 * Holds the state and default behaviour that the sensor classes build on. The constructor fills
 * the geometry from the class's catalogue row, and the getters answer from that copy. Register
 * access goes through a per-class path, which names the transfer shape, the optional lock and
 * pause, and the retry rules of the checked calls. Around this sit polling helpers for the bridge,
 * board and head, and the initialisation steps, which end in a per-class list of closing settings.
 * Operations a class lacks answer a fixed value or a per-class table entry.
 */
#include "drivers/j5/sensors/SensorBase.h"

#include "drivers/j5/sensors/SensorClosingSteps.h"

#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kSensorI2cTimeoutMs = 3000;
constexpr uint8_t kBridgeStatus = 2;
constexpr uint8_t kBracketRegister = 159;
constexpr uint8_t kBoardVersionAttempts = 10;
constexpr uint32_t kBoardVersionPauseMs = 100;
constexpr int32_t kVerifiedTries = 10;
constexpr uint32_t kVerifiedPauseMs = 5;
constexpr int32_t kResponseReads = 100;
constexpr uint32_t kResponsePauseMs = 10;
constexpr uint16_t kLegacyBoardVersion = 272;
// Start value of the local that a register read fills; success is judged by the call's answer, not
// by this value changing.
constexpr int32_t kReadPreset = 0x0A0A;
constexpr uint8_t kBoardReadyRegister = 129;
constexpr uint32_t kBoardReadyPulseMs = 100;
constexpr uint32_t kBoardReadyLimitMs = 5000;
// Reads that succeed without the ready bit are repeated at once; this bounds
// them when the clock does not move between two reads.
constexpr int32_t kBoardReadyRounds = 5000;
constexpr int32_t kReadinessAttempts = 300;
constexpr uint32_t kReadinessPauseMs = 10;
constexpr uint8_t kReadinessBus = 0x5E;
constexpr uint32_t kReadinessTimeoutMs = 100;
constexpr int32_t kHeadReadyAttempts = 10;
constexpr uint32_t kHeadReadyPauseMs = 1000;
constexpr uint8_t kBoardInfoRequest = 160;

}  // namespace

// The class indexes the catalogue and the path table without a range check, so it has to be a
// valid entry. The controller is only pointed to, never deleted here, and may be null: the access
// helpers then answer failure.
CSensorBase::CSensorBase(SENSORCLASS sensorClass, CControllerBase* controller, uint8_t busAddress)
    : m_Geometry{}, m_Controller(controller), m_BusAddress(busAddress), m_Class(sensorClass)
{
    // The row is copied field by field into this object, so later changes to ranges or current
    // values stay with one camera and leave the shared catalogue alone.
    const SENSORCATALOGUEROW& row = g_SensorCatalogue[sensorClass];
    SENSORGEOMETRY& g = m_Geometry;
    g.m_MaxWidth = row.MaxWidth;
    g.m_MaxHeight = row.MaxHeight;
    g.m_EffectiveOffsetX = row.EffectiveOffsetX;
    g.m_EffectiveOffsetY = row.EffectiveOffsetY;
    g.m_EffectiveWidth = row.EffectiveWidth;
    g.m_EffectiveHeight = row.EffectiveHeight;
    g.m_CapsA = row.CapsA;
    g.m_CapsB = row.CapsB;
    g.m_RoiX = row.RoiX;
    g.m_RoiY = row.RoiY;
    g.m_RoiWidth = row.RoiWidth;
    g.m_RoiHeight = row.RoiHeight;
    g.m_LineLength = row.LineLength;
    g.m_FrameLength = row.FrameLength;
    g.m_GeometryFlag1 = row.GeometryFlag1;
    g.m_GeometryFlag3 = row.GeometryFlag3;
    g.m_GeometryFlag4 = row.GeometryFlag4;
    g.m_GlobalGain = row.GlobalGain;
    g.m_ExposureTime = row.ExposureTime;
    // All four colour channels start from one record, which is why the colour gain range getters
    // can answer from the red one.
    g.m_ColorGainR = g.m_ColorGainG1 = g.m_ColorGainG2 = g.m_ColorGainB = row.ColorGain;
    g.m_ExposureTimeUs = row.ExposureTimeUs;
    g.m_PgaGainMin = row.PgaGainMin;
    g.m_PgaGainMax = row.PgaGainMax;
    g.m_PgaGainAvailable = row.PgaGainAvailable;
    g.m_PgaGainValue = row.PgaGainValue;
    g.m_PgaGainDefault = row.PgaGainDefault;
    g.m_PgaGainExValue = row.PgaGainExValue;
    g.m_PgaGainExDefault = row.PgaGainExDefault;
    g.m_BlackLevel = row.BlackLevel;
    g.m_ConversionGainAvailable = row.ConversionGainAvailable;
    g.m_ConversionGainValue = row.ConversionGainValue;
    g.m_ExposureSecMin = row.ExposureSec.Min;
    g.m_ExposureSecMax = row.ExposureSec.Max;
    g.m_ExposureSecValue = row.ExposureSec.Value;
    g.m_ExposureSecDefault = row.ExposureSec.Default;
    g.m_ExposureSecAvailable = row.ExposureSec.Available;
    g.m_MirrorVAvailable = row.MirrorVAvailable;
    g.m_MirrorHAvailable = row.MirrorHAvailable;
    g.m_BitDepth = row.BitDepth;
    g.m_PixelClockKHz = row.PixelClockKHz;
    g.m_ReadoutOrientation = row.ReadoutOrientation;
    m_FramePeriodMin = row.FramePeriod.Min;
    m_FramePeriodMax = row.FramePeriod.Max;
    m_FramePeriodValue = row.FramePeriod.Value;
    m_FramePeriodApplied = row.FramePeriod.Applied;
    m_LinePeriodMin = row.LinePeriod.Min;
    m_LinePeriodMax = row.LinePeriod.Max;
    m_LinePeriodValue = row.LinePeriod.Value;
    m_LinePeriodApplied = row.LinePeriod.Applied;
    m_CameraModel = row.CameraModel;
    // Only classes whose path asks for a lock get a mutex; for the others m_Lock stays null and
    // LockRegisters locks nothing. Path() can be used here because m_Class was set in the
    // initialiser list.
    if (Path().Lock)
        m_Lock = std::make_unique<std::mutex>();
}

CSensorBase::~CSensorBase() = default;

const SENSORREGISTERPATH& CSensorBase::Path() const
{
    return g_SensorRegisterPaths[m_Class];
}

int32_t CSensorBase::AnswerOf(int32_t slot, int32_t base) const
{
    // The base value passed in is 1 for the two colour mode checks and 0 for the other callers in
    // this class.
    return SensorAnswer(m_Class, slot, base);
}

int32_t CSensorBase::RangeGetter(int32_t bit, int32_t member, int32_t* value) const
{
    // A class without the bit answers 0 and leaves *value untouched, even though the geometry
    // holds a number for it.
    if (!(g_SensorCatalogue[m_Class].RangeGetters & uint32_t(bit)) || !value)
        return 0;
    *value = member;
    return 1;
}

void CSensorBase::WriteDebugLog(const char* format, ...)
{
    // The variable only has to exist; even an empty value turns logging on. It is looked up on
    // each call, so the format and its arguments must match as for printf.
    if (!std::getenv("ZM_J5_LOG"))
        return;
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

// ---- slots 1-27 ---------------------------------------------------------------------------

void CSensorBase::SetCameraModel(uint32_t model) { m_CameraModel = model; }
// The mode is only remembered; no register is written here.
void CSensorBase::SetTriggerState(uint32_t mode) { m_TriggerMode = mode; }
uint32_t CSensorBase::GetTriggerState() { return m_TriggerMode; }
int32_t CSensorBase::IsSensorPresent() { return 1; }
int32_t CSensorBase::InitSensor() { return AnswerOf(SLOT_INIT_SENSOR, 0); }
int32_t CSensorBase::ConnectSerialConsole() { return 0; }
int32_t CSensorBase::RestartSensor() { return 0; }
// The trigger operations are in SensorBaseTrigger.cpp.

// ---- slots 28-46 ------------------------------------------------------------------------------

int32_t CSensorBase::GetExposureTimeMin(int32_t* v)
{
    return RangeGetter(RANGE_EXPOSURE_MIN, m_Geometry.m_ExposureTime.Min, v);
}

int32_t CSensorBase::GetExposureTimeMax(int32_t* v)
{
    return RangeGetter(RANGE_EXPOSURE_MAX, m_Geometry.m_ExposureTime.Max, v);
}

int32_t CSensorBase::GetExposureTimeDefault(int32_t* v)
{
    return RangeGetter(RANGE_EXPOSURE_DEFAULT, m_Geometry.m_ExposureTime.Default, v);
}

int32_t CSensorBase::GetGlobalGainMin(int32_t* v)
{
    return RangeGetter(RANGE_GAIN_MIN, m_Geometry.m_GlobalGain.Min, v);
}

int32_t CSensorBase::GetGlobalGainMax(int32_t* v)
{
    return RangeGetter(RANGE_GAIN_MAX, m_Geometry.m_GlobalGain.Max, v);
}

int32_t CSensorBase::GetGlobalGainDefault(int32_t* v)
{
    return RangeGetter(RANGE_GAIN_DEFAULT, m_Geometry.m_GlobalGain.Default, v);
}

int32_t CSensorBase::GetColorGainMin(int32_t* v)
{
    // The red record stands for all four channels.
    return RangeGetter(RANGE_COLOR_GAIN_MIN, m_Geometry.m_ColorGainR.Min, v);
}

int32_t CSensorBase::GetColorGainMax(int32_t* v)
{
    return RangeGetter(RANGE_COLOR_GAIN_MAX, m_Geometry.m_ColorGainR.Max, v);
}

int32_t CSensorBase::GetColorGainDefault(int32_t* v)
{
    return RangeGetter(RANGE_COLOR_GAIN_DEFAULT, m_Geometry.m_ColorGainR.Default, v);
}


// ---- slots 47-67: the optional records always write and answer Available -----------------

namespace {

// Unlike RangeGetter this writes the value even when the feature is unavailable, so a caller has
// to look at the answer before using the number. A null pointer gives 0 whatever the availability.
template <typename T>
int32_t WriteAndAnswer(T member, int32_t available, T* out)
{
    if (!out)
        return 0;
    *out = member;
    return available;
}

}  // namespace

int32_t CSensorBase::IsBlackLevelAvailable() { return m_Geometry.m_BlackLevel.Available; }
int32_t CSensorBase::GetBlackLevelMin(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_BlackLevel.Min, m_Geometry.m_BlackLevel.Available, v);
}

int32_t CSensorBase::GetBlackLevelMax(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_BlackLevel.Max, m_Geometry.m_BlackLevel.Available, v);
}

int32_t CSensorBase::GetBlackLevelDefault(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_BlackLevel.Default, m_Geometry.m_BlackLevel.Available, v);
}

int32_t CSensorBase::IsConversionGainAvailable() { return m_Geometry.m_ConversionGainAvailable; }
int32_t CSensorBase::GetConversionGain(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_ConversionGainValue, m_Geometry.m_ConversionGainAvailable, v);
}

int32_t CSensorBase::IsPgaGainAvailable() { return m_Geometry.m_PgaGainAvailable; }
int32_t CSensorBase::GetPgaGainMin(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_PgaGainMin, m_Geometry.m_PgaGainAvailable, v);
}

int32_t CSensorBase::GetPgaGainMax(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_PgaGainMax, m_Geometry.m_PgaGainAvailable, v);
}

int32_t CSensorBase::GetPgaGainDefault(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_PgaGainDefault, m_Geometry.m_PgaGainAvailable, v);
}

int32_t CSensorBase::GetPgaGainExDefault(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_PgaGainExDefault, m_Geometry.m_PgaGainAvailable, v);
}

int32_t CSensorBase::GetPgaGainValue(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_PgaGainValue, m_Geometry.m_PgaGainAvailable, v);
}

int32_t CSensorBase::GetPgaGainExValue(int32_t* v)
{
    return WriteAndAnswer(m_Geometry.m_PgaGainExValue, m_Geometry.m_PgaGainAvailable, v);
}

// A class with a PGA has to override these five; the range getters above need only the catalogue
// row.
int32_t CSensorBase::SetPgaGain(int32_t) { return 0; }
int32_t CSensorBase::SetPgaGainEx(int32_t) { return 0; }
int32_t CSensorBase::GetPgaGain(int32_t*) { return 0; }
int32_t CSensorBase::GetPgaGainEx(int32_t*) { return 0; }
int32_t CSensorBase::GetPgaGainLabel(int32_t, char16_t*) { return 0; }

// ---- slots 68-80 ------------------------------------------------------------------------------

int32_t CSensorBase::GetExposureTimeUsDefault(int32_t* v)
{
    return RangeGetter(RANGE_EXPOSURE_US_DEFAULT, m_Geometry.m_ExposureTimeUs.Default, v);
}

// The constructor copies no mirror default from the catalogue row, so this and the horizontal one
// keep their initial value until other code sets them.
int32_t CSensorBase::GetDefaultMirrorV() { return m_Geometry.m_MirrorVDefault; }
int32_t CSensorBase::GetDefaultMirrorH() { return m_Geometry.m_MirrorHDefault; }
int32_t CSensorBase::GetSensorFlagA() { return m_Geometry.m_MirrorVAvailable; }
int32_t CSensorBase::GetSensorFlagB() { return m_Geometry.m_MirrorHAvailable; }

// ---- slots 81-97 -------------------------------------------------------------------------------

int32_t CSensorBase::AccessBoardRegister(int32_t, void*) { return AnswerOf(SLOT_ACCESS_BOARD_REGISTER, 0); }

int32_t CSensorBase::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    if (!m_Controller)
        return 0;
    // The mutex is not recursive. Code that already holds it has to call WriteShape or ReadShape
    // directly, since a second lock on the same thread would deadlock.
    const auto lock = LockRegisters();
    // The pause is taken under the lock, so where a class has one, other threads cannot slip an
    // access into the gap.
    if (Path().PauseBeforeWrite)
        Sleep(1);
    return WriteShape(Path().Write, reg, value);
}

int32_t CSensorBase::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    // An I2C read is an address write followed by a separate receive. The lock keeps another
    // locked access from moving the address in between.
    const auto lock = LockRegisters();
    return ReadShape(Path().Read, reg, value);
}

int32_t CSensorBase::WriteSensorRegisterChecked(uint32_t reg, uint32_t value)
{
    const SENSORCHECKED& checked = Path().CheckedWrite;
    // Zero attempts marks a class without checked writes; the call then fails without touching the
    // bus.
    if (checked.Attempts == 0 || !m_Controller)
        return 0;
    if (checked.Bracketed)
        SetBracket(1);
    int32_t result = 0;
    for (int32_t attempt = 0; attempt < checked.Attempts && !result; ++attempt) {
        // The order matters: the bridge must be idle before the write, and the read-back runs only
        // after an accepted write. Any failure pauses and repeats all three. With a checked
        // read-back, each attempt here can itself use up all the attempts of the checked read.
        if (IsBridgeIdle() && WriteSensorRegister(reg, value) && ReadBack(checked.ReadBack, reg, value))
            result = 1;
        else
            Sleep(checked.PauseMs);
    }
    // Closed after success and after exhausted attempts alike, so the bracket register is not left
    // at 1.
    if (checked.Bracketed)
        SetBracket(0);
    return result;
}

int32_t CSensorBase::ReadSensorRegisterChecked(uint32_t reg, int32_t* value)
{
    const SENSORCHECKED& checked = Path().CheckedRead;
    // Zero attempts means the class has no checked read, and *value stays as it was.
    if (checked.Attempts == 0 || !m_Controller || !value)
        return 0;
    if (checked.Bracketed)
        SetBracket(1);
    int32_t result = 0;
    for (int32_t attempt = 0; attempt < checked.Attempts && !result; ++attempt) {
        // Reading into a local keeps a failed attempt from changing the caller's value.
        int32_t read = kReadPreset;
        if (IsBridgeIdle() && ReadSensorRegister(reg, &read)) {
            *value = read;
            result = 1;
        } else {
            Sleep(checked.PauseMs);
        }
    }
    if (checked.Bracketed)
        SetBracket(0);
    return result;
}

int32_t CSensorBase::ReadBack(SENSORREADBACK kind, uint32_t reg, uint32_t value)
{
    int32_t read = kReadPreset;
    switch (kind) {
    case READBACK_CHECKED:
        // The full 32 bits are compared, so the value has to fit the register. On an 8-bit shape
        // 0x123 is sent as 0x23, reads back as 0x23 and never matches.
        return ReadSensorRegisterChecked(reg, &read) && uint32_t(read) == value;
    case READBACK_PLAIN:
        return ReadSensorRegister(reg, &read) && uint32_t(read) == value;
    default:
        // Without a read-back kind the accepted write alone counts as success.
        return 1;
    }
}

int32_t CSensorBase::WriteSensorRegisterAlt(uint32_t, uint64_t) { return 0; }
int32_t CSensorBase::SetWaitTime(int32_t) { return 0; }
int32_t CSensorBase::GetWaitTime(int32_t*) { return 0; }
int32_t CSensorBase::ReservedSensor89() { return 0; }
int32_t CSensorBase::ReservedSensor90() { return 0; }
int32_t CSensorBase::ReservedSensor91() { return 0; }
int32_t CSensorBase::ReservedSensor92() { return 0; }
int32_t CSensorBase::ReservedSensor95() { return 0; }
int32_t CSensorBase::ReservedSensor96() { return 0; }

int32_t CSensorBase::GetGeometry(SENSORGEOMETRY* geometry)
{
    // The copy is a snapshot taken without the register lock; later changes do not reach it.
    if (!geometry)
        return 0;
    *geometry = m_Geometry;
    return 1;
}

// ---- slots 98-126 -------------------------------------------------------------------------------

void CSensorBase::RestartStream() {}
void CSensorBase::SendControllerCommand() {}
int32_t CSensorBase::IsDefectPixelCorrectionAvailable() { return AnswerOf(SLOT_IS_DEFECT_CORRECTION_AVAILABLE, 0); }
int32_t CSensorBase::SetDefectPixelCorrection(int32_t) { return 0; }
int32_t CSensorBase::GetDefectPixelCorrection(int32_t*) { return 0; }
int32_t CSensorBase::IsPeltierAvailable() { return AnswerOf(SLOT_IS_PELTIER_AVAILABLE, 0); }
int32_t CSensorBase::GetPeltier() { return 0; }
int32_t CSensorBase::SetPeltier(int32_t) { return 0; }
int32_t CSensorBase::SetPeltierAuxBit(int32_t) { return 0; }
int32_t CSensorBase::IsTemperatureAvailable() { return AnswerOf(SLOT_IS_TEMPERATURE_AVAILABLE, 0); }
int32_t CSensorBase::GetTemperature(double*) { return 0; }
int32_t CSensorBase::UpdateSensorTemperature() { return 0; }
int32_t CSensorBase::StartWorkerThread() { return 0; }
void CSensorBase::StopWorkerThread() {}
int32_t CSensorBase::IsWorkerThreadRunning() { return 0; }
int32_t CSensorBase::EnableSensorTemperature(int32_t) { return 0; }
int32_t CSensorBase::IsShutterModeAvailable() { return AnswerOf(SLOT_IS_SHUTTER_MODE_AVAILABLE, 0); }
int32_t CSensorBase::GetShutterMode(int32_t*) { return 0; }
int32_t CSensorBase::SetShutterMode(int32_t) { return 0; }
int32_t CSensorBase::ReadSerialConsole(char*, int32_t) { return 0; }
int32_t CSensorBase::WriteSerialConsole(const char*, int32_t) { return 0; }
int32_t CSensorBase::IsGlobalResetAvailable() { return 0; }
int32_t CSensorBase::GetGlobalReset(int32_t*) { return 0; }
int32_t CSensorBase::SetGlobalReset(int32_t) { return 0; }
int32_t CSensorBase::IsSensorTempControlAvailable() { return AnswerOf(SLOT_IS_SENSOR_TEMP_CONTROL_AVAILABLE, 0); }
int32_t CSensorBase::ReservedSensor123() { return 0; }
int32_t CSensorBase::ReservedSensor124() { return 0; }
int32_t CSensorBase::GetSensorTemperature(int32_t*) { return 0; }
int32_t CSensorBase::SetSensorTemperature(int32_t) { return 0; }

// ---- slots 127-157 ------------------------------------------------------------------------------

int32_t CSensorBase::IsExposureSecAvailable() { return m_Geometry.m_ExposureSecAvailable; }
int32_t CSensorBase::GetExposureSecMin(double* s)
{
    return WriteAndAnswer(m_Geometry.m_ExposureSecMin, m_Geometry.m_ExposureSecAvailable, s);
}

int32_t CSensorBase::GetExposureSecMax(double* s)
{
    return WriteAndAnswer(m_Geometry.m_ExposureSecMax, m_Geometry.m_ExposureSecAvailable, s);
}

int32_t CSensorBase::GetExposureSecDefault(double* s)
{
    return WriteAndAnswer(m_Geometry.m_ExposureSecDefault, m_Geometry.m_ExposureSecAvailable, s);
}

int32_t CSensorBase::GetExposureSec(double* s)
{
    return WriteAndAnswer(m_Geometry.m_ExposureSecValue, m_Geometry.m_ExposureSecAvailable, s);
}

int32_t CSensorBase::IsShortExposureModeAvailable() { return AnswerOf(SLOT_IS_SHORT_EXPOSURE_AVAILABLE, 0); }
int32_t CSensorBase::GetShortExposureMode(int32_t*) { return 0; }
int32_t CSensorBase::SetShortExposureMode(int32_t) { return 0; }
int32_t CSensorBase::IsBoardInfoAvailable(int32_t, int32_t) { return 0; }
int32_t CSensorBase::GetBoardInfo(int32_t*, uint16_t*, uint8_t*, uint8_t*) { return 0; }
int32_t CSensorBase::IsHdrModeAvailable() { return AnswerOf(SLOT_IS_HDR_MODE_AVAILABLE, 0); }
// Answers -1, not the 0 of the neighbouring stubs, so a caller testing only for nonzero would take
// it for a mode.
int32_t CSensorBase::GetHdrMode() { return -1; }
int32_t CSensorBase::SetHdrMode(int32_t) { return 0; }
int32_t CSensorBase::IsHdrModeExAvailable() { return AnswerOf(SLOT_IS_HDR_MODE_EX_AVAILABLE, 0); }
int32_t CSensorBase::GetHdrModeEx() { return -1; }
int32_t CSensorBase::SetHdrModeEx(int32_t) { return 0; }
int32_t CSensorBase::CheckColorModeA() { return AnswerOf(SLOT_CHECK_COLOR_MODE_A, 1); }
int32_t CSensorBase::CheckColorModeB() { return AnswerOf(SLOT_CHECK_COLOR_MODE_B, 1); }
int32_t CSensorBase::IsColorSensor() { return g_SensorCatalogue[m_Class].Colour; }
int32_t CSensorBase::IsReg24CommandAvailable() { return 0; }
int32_t CSensorBase::IssueReg24Command() { return 0; }
int32_t CSensorBase::ResetSensorBoard() { return 0; }
int32_t CSensorBase::IsSensorBoardResetRequired() { return 0; }
void CSensorBase::ReadSensorBoardStatus() {}
int32_t CSensorBase::RecoverSensorBoard() { return 0; }
int32_t CSensorBase::SoftReset() { return 0; }
int32_t CSensorBase::GetSensorModeCode() { return 0; }
void CSensorBase::ReadFpgaRegisterBank() {}
int32_t CSensorBase::IsWarmupWaitRequired() { return 0; }
void CSensorBase::SetWarmupWaitRequired(int32_t) {}

// ---- helpers ---------------------------------------------------------------------------------------

std::unique_lock<std::mutex> CSensorBase::LockRegisters()
{
    // Without a mutex the returned lock owns nothing and its destructor does nothing. Callers must
    // keep the result in a named variable, because a temporary would release the mutex at once.
    return m_Lock ? std::unique_lock<std::mutex>(*m_Lock) : std::unique_lock<std::mutex>();
}

int32_t CSensorBase::I2cSend(const uint8_t* bytes, int32_t count)
{
    // Any nonzero controller answer becomes 1. No lock is taken here; that is left to the calling
    // operation.
    return m_Controller && m_Controller->I2cWrite(m_BusAddress, bytes, count, kSensorI2cTimeoutMs) ? 1 : 0;
}

int32_t CSensorBase::I2cReceive(uint8_t* bytes, int32_t count)
{
    return m_Controller && m_Controller->I2cRead(m_BusAddress, bytes, count, kSensorI2cTimeoutMs) ? 1 : 0;
}

int32_t CSensorBase::WriteShape(SENSORSHAPE shape, uint32_t reg, uint32_t value)
{
    if (!m_Controller)
        return 0;
    // Address and value go out high byte first. With the 16/16 shape, register 0x3040 and value
    // 0x01C7 become 30 40 01 C7. The I2C shapes drop everything above the low 16 bits.
    const uint8_t a1 = uint8_t(reg >> 8), a0 = uint8_t(reg), v1 = uint8_t(value >> 8), v0 = uint8_t(value);
    switch (shape) {
    case SHAPE_I2C_16_8: {
        const uint8_t bytes[3] = {a1, a0, v0};
        return I2cSend(bytes, 3);
    }
    case SHAPE_I2C_16_16: {
        const uint8_t bytes[4] = {a1, a0, v1, v0};
        return I2cSend(bytes, 4);
    }
    // Only the low address byte is sent, so registers 0x12 and 0x112 are the same one.
    case SHAPE_I2C_8_16: {
        const uint8_t bytes[3] = {a0, v1, v0};
        return I2cSend(bytes, 3);
    }
    case SHAPE_FPGA:
        return m_Controller->WriteFpgaRegister(a0, v0) ? 1 : 0;
    case SHAPE_VENDOR_D:
        // This shape alone passes the full 32-bit value on; its read counterpart brings back 16
        // bits.
        return m_Controller->WriteVendorD0(uint16_t(reg), value) ? 1 : 0;
    default:
        return 0;
    }
}

int32_t CSensorBase::ReadShape(SENSORSHAPE shape, uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    // Both address bytes are laid out high first, so the 8-bit address shape can send just the
    // second one.
    const uint8_t address[2] = {uint8_t(reg >> 8), uint8_t(reg)};
    uint8_t bytes[2] = {};
    switch (shape) {
    case SHAPE_I2C_16_8:
        if (!I2cSend(address, 2) || !I2cReceive(bytes, 1))
            return 0;
        *value = bytes[0];
        return 1;
    case SHAPE_I2C_16_16:
    case SHAPE_I2C_8_16:
        // The first byte received is the high one: 0x12 then 0x34 gives 18 * 256 + 52 = 4660. If
        // the address write fails, nothing is received and *value is untouched.
        if (!(shape == SHAPE_I2C_16_16 ? I2cSend(address, 2) : I2cSend(address + 1, 1)) || !I2cReceive(bytes, 2))
            return 0;
        *value = bytes[0] * 256 + bytes[1];
        return 1;
    case SHAPE_FPGA:
        if (!m_Controller->ReadFpgaRegister(uint8_t(reg), bytes))
            return 0;
        *value = bytes[0];
        return 1;
    case SHAPE_VENDOR_D: {
        uint16_t word = 0;
        if (!m_Controller->ReadVendorD1(uint16_t(reg), &word))
            return 0;
        *value = word;
        return 1;
    }
    default:
        return 0;
    }
}

bool CSensorBase::IsBridgeIdle()
{
    uint8_t status = 0xFF;
    // The whole status byte has to be 0, stricter than WaitBridge, which looks only at its mask. A
    // failed read counts as busy.
    return m_Controller && m_Controller->ReadFpgaRegister(kBridgeStatus, &status) && status == 0;
}

bool CSensorBase::WaitBridge(uint8_t mask, uint32_t pauseMs, uint32_t limitMs)
{
    if (!m_Controller)
        return false;
    const uint32_t start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms. A limit of 0 returns false without reading the status at all.
    while (GetTickCount() - start < limitMs) {
        uint8_t status = 0xFF;
        if (m_Controller->ReadFpgaRegister(kBridgeStatus, &status) && !(status & mask))
            return true;
        Sleep(pauseMs);
    }
    return false;
}

void CSensorBase::SetBracket(uint8_t value)
{
    // There is no null test here: both callers check m_Controller before opening the bracket.
    m_Controller->WriteFpgaRegister(kBracketRegister, value);
}

int32_t CSensorBase::ApplyFrameRate(const void* data, double divisor, int32_t margin)
{
    // The data is read as a 32-bit rate. Null and zero both end here, which also keeps the
    // division below from a zero rate.
    const uint32_t rate = data ? *static_cast<const uint32_t*>(data) : 0;
    if (rate == 0)
        return 0;
    // With the divisor in milliseconds per line, the rate counts hundredths of a frame per second:
    // 3000 means 33.33 ms, and at 0.02 ms a line that is 1666 lines.
    double lines = std::trunc(100000.0 / rate / divisor);
    // The frame cannot be shorter than the region plus its margin. The 16-bit cap on the next line
    // is applied last and wins if the two conflict.
    lines = std::max(lines, double(m_Geometry.m_RoiHeight + margin));
    m_Geometry.m_FrameLength = int32_t(std::min(lines, double(0xFFFF)));
    // Up to here the frame length is only stored, no register is written. The answer is that of
    // the exposure call.
    return SetExposureTime(m_Geometry.m_ExposureTimeUs.Value);
}

int32_t CSensorBase::KeptBoardWord(std::atomic<uint16_t>& kept, const std::function<bool(uint16_t*)>& read,
                                   uint16_t* word)
{
    if (!word)
        return 0;
    // Zero stands for not read yet, so a kept word costs no bus traffic, and is still answered
    // without a controller. Otherwise up to ten reads are made with nine pauses of 100 ms between
    // them.
    for (int32_t attempt = 0; kept == 0 && m_Controller && attempt < kBoardVersionAttempts; ++attempt) {
        uint16_t value = 0;
        if (read(&value)) {
            kept = value;
            break;
        }
        if (attempt + 1 < kBoardVersionAttempts)
            Sleep(kBoardVersionPauseMs);
    }
    // A board whose word really reads 0 ends here too and is asked again on the next call.
    if (kept == 0)
        return 0;
    *word = kept;
    return 1;
}

int32_t CSensorBase::GetBoardVersion(uint16_t* version)
{
    // The lambda can use m_Controller unchecked because KeptBoardWord calls it only while the
    // controller is set.
    return KeptBoardWord(m_BoardVersion, [this](uint16_t* word) { return m_Controller->ReadFpgaRegister16(word) != 0; },
                         version);
}

int32_t CSensorBase::IsLegacyBoard()
{
    uint16_t version = 0;
    // The limit is inclusive: 272 is legacy, 273 is not. An unreadable version answers 0, the same
    // as a newer board.
    return GetBoardVersion(&version) && version <= kLegacyBoardVersion ? 1 : 0;
}

int32_t CSensorBase::WriteFpgaRegisterVerified(uint8_t reg, uint8_t value)
{
    if (!m_Controller)
        return 0;
    for (int32_t attempt = 0; attempt < kVerifiedTries; ++attempt) {
        // A refused write goes straight to the next try without a pause; only an accepted one is
        // given 5 ms before it is read back.
        if (!m_Controller->WriteFpgaRegister(reg, value))
            continue;
        Sleep(kVerifiedPauseMs);
        uint8_t read = 0;
        if (m_Controller->ReadFpgaRegister(reg, &read) && read == value)
            return 1;
        // A mismatch or failed read waits again and then repeats the write, not just the read. Ten
        // such rounds sleep for about 100 ms.
        Sleep(kVerifiedPauseMs);
    }
    return 0;
}

int32_t CSensorBase::WriteFpgaRegisterVerifiedHiRes(uint8_t reg, uint8_t value)
{
    return WriteFpgaRegisterVerified(reg, value);  // the 1 ms timer is the only clock here
}

int32_t CSensorBase::PulseStreamRestart()
{
    // Outside free run there is nothing to restart, which counts as success even without a
    // controller.
    if (m_FreeRun == 0)
        return 1;
    if (!m_Controller)
        return 0;
    const bool board150 = m_CameraModel == 103 || m_CameraModel == 115;
    const uint8_t reg = board150 ? 150 : 108;
    // Models 103 and 115 pulse register 150 with 1, model 116 register 108 with 9, and other
    // models register 108 with 1.
    m_Controller->WriteFpgaRegister(reg, !board150 && m_CameraModel == 116 ? 9 : 1);
    Sleep(1);
    // Ends the pulse. The write answers are not checked, so the call returns 1 even when the bus
    // refused them.
    m_Controller->WriteFpgaRegister(reg, 0);
    Sleep(1);
    return 1;
}

void CSensorBase::ReadLineSensorStatus()
{
    if (!m_Controller || m_CameraModel < 116 || m_CameraModel > 120)
        return;
    constexpr uint8_t kStatusRegisters[] = {112, 113, 114, 115, 116, 117, 118, 119, 63};
    uint8_t value = 0;
    // The values are overwritten and dropped; only the reads themselves are wanted here.
    for (uint8_t reg : kStatusRegisters)
        m_Controller->ReadFpgaRegister(reg, &value);
}

int32_t CSensorBase::WaitFpgaResponse(uint8_t reg)
{
    if (!m_Controller)
        return 0;
    for (int32_t attempt = 0; attempt < kResponseReads; ++attempt) {
        uint8_t read = 0;
        // Any successful read ends the wait, whatever value it brings. Failing reads are repeated
        // for about one second of pauses.
        if (m_Controller->ReadFpgaRegister(reg, &read))
            return 1;
        Sleep(kResponsePauseMs);
    }
    return 0;
}

int32_t CSensorBase::ReadGated(uint32_t reg, int32_t* value)
{
    if (!m_Controller || !value)
        return 0;
    // Held through the whole polling loop, so in a class with a lock other locked register calls
    // can wait about 3 seconds.
    const auto lock = LockRegisters();
    const uint8_t address[2] = {uint8_t(reg >> 8), uint8_t(reg)};
    if (!I2cSend(address, 2))
        return 0;
    for (int32_t poll = 0; poll < 300; ++poll) {
        uint8_t status = 0xBB;
        // Bits 7 and 4 of the bridge status must both be clear before the byte is fetched. A
        // failed status read is treated as busy, not as an error.
        if (!m_Controller->ReadFpgaRegister(kBridgeStatus, &status) || (status & 0x90)) {
            Sleep(10);
            continue;
        }
        uint8_t byte = 0;
        // Only the status is polled again; a failed receive ends the call, since a retry would
        // need the address sent anew.
        if (!I2cReceive(&byte, 1))
            return 0;
        *value = byte;
        return 1;
    }
    return 0;
}

int32_t CSensorBase::WriteAndWaitBridge(uint32_t reg, uint32_t value, CRegisterShadow& shadow)
{
    // The shadow is updated only once the bridge has dropped bit 7 within 200 ms, so it does not
    // take a value whose write was not seen to finish.
    if (!WriteShape(SHAPE_I2C_16_8, reg, value) || !WaitBridge(0x80, 2, 200))
        return 0;
    shadow.Store(reg, uint8_t(value));
    return 1;
}

int32_t CSensorBase::WriteTimingRegister(uint32_t reg, uint32_t value, CTimingShadow& shadow)
{
    if (!m_Controller)
        return 0;
    // Stored before the write, so the shadow keeps the requested value even when the transfer then
    // fails.
    shadow.Store(reg, value);
    return WriteShape(SHAPE_VENDOR_D, reg, value);
}

int32_t CSensorBase::ApplyFrameRateOfLine(const void* data, int32_t margin)
{
    // The divisor is the line time in milliseconds, cycles over kHz: a line length of 1100 at
    // 75000 kHz gives 3300 / 2.2 / 75000 = 0.02.
    return ApplyFrameRate(data, m_Geometry.m_LineLength * 3 / 2.2 / m_Geometry.m_PixelClockKHz, margin);
}

int32_t CSensorBase::SendLineFrame(const uint8_t (&frame)[8])
{
    if (!m_Controller)
        return 0;
    // The eight bytes go into 0x20 to 0x27 before register 0x30 is touched, so the frame is
    // complete when bit 0 is pulsed.
    for (uint8_t i = 0; i < 8; ++i)
        m_Controller->WriteFpgaRegister(uint8_t(0x20 + i), frame[i]);
    m_Controller->WriteFpgaRegister(0x31, 7);
    // Stays 0 if the read fails, and the pulse then writes 1 and 0 with the other bits cleared.
    uint8_t state = 0;
    m_Controller->ReadFpgaRegister(0x30, &state);
    Sleep(10);
    // Bit 0 goes up and down while the other bits keep what was read: from 0x04 the writes are
    // 0x05 and 0x04.
    m_Controller->WriteFpgaRegister(0x30, uint8_t(state | 1));
    m_Controller->WriteFpgaRegister(0x30, uint8_t(state & 0xFE));
    Sleep(10);
    return 1;
}

int32_t CSensorBase::WriteFpgaWord(uint8_t lowRegister, uint16_t value)
{
    // Low byte first: 0x1234 at 0x50 puts 0x34 in 0x50 and 0x12 in 0x51. If the low write fails
    // the high one is not sent; if only the high one fails, the register pair holds a mix of new
    // and old.
    return m_Controller && m_Controller->WriteFpgaRegister(lowRegister, uint8_t(value)) &&
                   m_Controller->WriteFpgaRegister(uint8_t(lowRegister + 1), uint8_t(value >> 8))
               ? 1
               : 0;
}

int32_t CSensorBase::ReadFpgaWord(uint8_t lowRegister, uint16_t* value)
{
    uint8_t low = 0;
    uint8_t high = 0;
    // The two bytes come from separate reads, so a word that changes in between can be torn.
    // *value is written only when both succeed.
    if (!m_Controller || !value || !m_Controller->ReadFpgaRegister(lowRegister, &low) ||
        !m_Controller->ReadFpgaRegister(uint8_t(lowRegister + 1), &high))
        return 0;
    *value = uint16_t(high << 8 | low);
    return 1;
}

void CSensorBase::SetPairedCameraModel(uint32_t model, uint32_t first)
{
    // A model outside the pair leaves both the model and the orientation unchanged, so the two
    // cannot drift apart here.
    if (model != first && model != first + 1)
        return;
    m_Geometry.m_ReadoutOrientation = model == first ? 4 : 1;
    m_CameraModel = model;
}

int32_t CSensorBase::CheckColorModeBByBoard()
{
    uint16_t version = 0;
    // An unreadable version answers 1, so only a board that reports bit 14 turns the mode down.
    // This is the exact opposite of GetBoardVersionBit14.
    return GetBoardVersion(&version) && (version & 0x4000) ? 0 : 1;
}

int32_t CSensorBase::PassWaitTime(int32_t function, void* data)
{
    // The data has to point to a 32-bit wait time. Any other function or a null pointer answers 0
    // without calling SetWaitTime.
    return function == 0 && data ? SetWaitTime(*static_cast<int32_t*>(data)) : 0;
}

int32_t CSensorBase::AccessLineBoardWord(int32_t function, void* data)
{
    // An unknown function answers -1, which lets the caller tell it from the 0 of a failed
    // transfer or missing data.
    if (function != 0 && function != 1)
        return -1;
    if (!data)
        return 0;
    uint16_t* word = static_cast<uint16_t*>(data);
    return function == 0 ? WriteFpgaWord(0x50, *word) : ReadFpgaWord(0x50, word);
}

// ---- initialisation steps ---------------------------------------------------------------------

int32_t CSensorBase::GetBoardVersionBit14()
{
    uint16_t version = 0;
    return GetBoardVersion(&version) && (version & 0x4000) ? 1 : 0;
}

int32_t CSensorBase::WaitSensorBoardReady()
{
    if (!m_Controller)
        return 0;
    uint8_t value = 0;
    // A board that already shows bit 1 is not pulsed again.
    if (m_Controller->ReadFpgaRegister(kBoardReadyRegister, &value) && (value & 2))
        return 1;
    // Register 129 is held at 1 for 100 ms and then given another 100 ms at 0 before the ready bit
    // is polled.
    m_Controller->WriteFpgaRegister(kBoardReadyRegister, 1);
    Sleep(kBoardReadyPulseMs);
    m_Controller->WriteFpgaRegister(kBoardReadyRegister, 0);
    Sleep(kBoardReadyPulseMs);
    const uint32_t start = GetTickCount();
    for (int32_t round = 0; round < kBoardReadyRounds && GetTickCount() - start < kBoardReadyLimitMs; ++round) {
        // A failed read is paced at 100 ms, so about 50 of them use up the 5 second limit.
        if (!m_Controller->ReadFpgaRegister(kBoardReadyRegister, &value)) {
            Sleep(kBoardReadyPulseMs);
            continue;
        }
        if (value & 2)
            return 1;
    }
    return 0;
}

int32_t CSensorBase::RunClosingSteps()
{
    const SENSORGEOMETRY& g = m_Geometry;
    int32_t answer = 0;
    // Steps run in list order and a failing one does not stop the rest. The answer is that of the
    // last step alone, and 0 for an empty list.
    for (const CLOSINGSTEP& step : SensorClosingSteps(m_Class)) {
        switch (step.op) {
        case CLOSINGOP::Gain: answer = SetGlobalGain(g.m_GlobalGain.Default); break;
        case CLOSINGOP::Exposure: answer = SetExposureTime(g.m_ExposureTime.Default); break;
        case CLOSINGOP::ExposureUs: answer = SetExposureTimeUs(g.m_ExposureTimeUs.Value); break;
        case CLOSINGOP::ExposureSec: answer = SetExposureSec(g.m_ExposureSecDefault); break;
        case CLOSINGOP::BlackLevel: answer = SetBlackLevel(g.m_BlackLevel.Default); break;
        case CLOSINGOP::MirrorH: answer = SetMirrorH(g.m_MirrorHDefault); break;
        case CLOSINGOP::MirrorV: answer = SetMirrorV(g.m_MirrorVDefault); break;
        case CLOSINGOP::FreeRun: answer = SetExtTrigger(0); break;
        case CLOSINGOP::BitDepth: answer = SetBitDepth(0); break;
        // For a register write the step's region fields are reused: x holds the register and width
        // the value.
        case CLOSINGOP::Write: answer = WriteSensorRegister(uint32_t(step.x), uint32_t(step.width)); break;
        case CLOSINGOP::Fpga:
            answer = m_Controller ? m_Controller->WriteFpgaRegister(uint8_t(step.x), uint8_t(step.width)) : 0;
            break;
        case CLOSINGOP::Roi: {
            // The marker takes the mode from the geometry at the time the step runs, so a default
            // changed earlier in initialisation is respected.
            const int32_t mode = step.mode == CLOSING_DEFAULT_MODE ? g.m_DefaultRoiMode : step.mode;
            switch (step.area) {
            case CLOSINGAREA::Given: answer = SetROI(step.x, step.width, step.y, step.height, mode); break;
            case CLOSINGAREA::Effective:
                answer = SetROI(g.m_EffectiveOffsetX, g.m_EffectiveWidth, g.m_EffectiveOffsetY, g.m_EffectiveHeight,
                                mode);
                break;
            case CLOSINGAREA::Maximum: answer = SetROI(0, g.m_MaxWidth, 0, g.m_MaxHeight, mode); break;
            // Same size as the effective area but placed at 0, 0, not at the effective offset.
            case CLOSINGAREA::EffectiveSize: answer = SetROI(0, g.m_EffectiveWidth, 0, g.m_EffectiveHeight, mode); break;
            }
            break;
        }
        }
    }
    return answer;
}

bool CSensorBase::WaitFpgaIdle(uint8_t mask)
{
    if (!m_Controller)
        return false;
    for (int32_t attempt = 0; attempt < kReadinessAttempts; ++attempt) {
        uint8_t value = 0;
        // Only the masked bits of the bridge status have to be clear. With 300 tries of 10 ms the
        // wait gives up after about 3 seconds of pauses.
        if (m_Controller->ReadFpgaRegister(kBridgeStatus, &value) && (value & mask) == 0)
            return true;
        Sleep(kReadinessPauseMs);
    }
    return false;
}

bool CSensorBase::WaitSonyReadiness()
{
    // Without a controller there is nothing to wait for and the answer is true, the reverse of
    // WaitFpgaIdle.
    if (!m_Controller)
        return true;
    int32_t attempt = 0;
    for (; attempt < kReadinessAttempts; ++attempt) {
        uint8_t bytes[2] = {0xFF, 0xFF};
        // Two bytes are fetched but only the first decides, and it must be 0. The 0xFF preset is
        // not what ends the wait: a failed read simply tries again.
        if (m_Controller->I2cRead(kReadinessBus, bytes, 2, kReadinessTimeoutMs) && bytes[0] == 0)
            break;
        Sleep(kReadinessPauseMs);
    }
    // A counter at its limit means the loop ended without the break. The bridge is polled only
    // after the first wait succeeded.
    if (attempt == kReadinessAttempts || !WaitFpgaIdle(0x90))
        return false;
    // Written only after both waits have passed; its own result does not change the answer.
    m_Controller->WriteFpgaRegister(96, 1);
    return true;
}

void CSensorBase::RunBoardVersionStep(uint16_t threshold, bool whenUnreadable)
{
    uint16_t version = 0;
    const bool readable = GetBoardVersion(&version) != 0;
    // With a threshold of 272, version 271 waits for the board and 272 does not. For an unreadable
    // version the caller's flag decides. The result of the wait is not passed on.
    if (readable ? version < threshold : whenUnreadable)
        WaitSensorBoardReady();
}

void CSensorBase::ReadConversionGain(int32_t highCode, int32_t lowCode)
{
    int32_t mode = 0;
    int32_t flag = 0;
    // Both registers are needed to tell the setting, so one failed read keeps the earlier value.
    if (!ReadSensorRegisterChecked(0x720, &mode) || !ReadSensorRegisterChecked(0x740, &flag))
        return;
    // Code and flag must agree: any other combination leaves the stored conversion gain as it was.
    if (mode == highCode && flag == 1)
        m_Geometry.m_ConversionGainValue = 1;
    else if (mode == lowCode && flag == 0)
        m_Geometry.m_ConversionGainValue = 0;
}

void CSensorBase::WaitHeadRegister22()
{
    for (int32_t attempt = 0; attempt < kHeadReadyAttempts; ++attempt) {
        int32_t ready = 0;
        // Any nonzero value counts as ready. After ten tries a second apart the wait ends
        // silently, so a caller cannot tell a late head from a ready one.
        if (ReadSensorRegister(22, &ready) && ready != 0)
            return;
        Sleep(kHeadReadyPauseMs);
    }
}

void CSensorBase::TakeHeadExposure()
{
    int32_t exposure = 0;
    if (!GetExposureTime(&exposure))
        return;
    // The head's own exposure replaces the catalogue default, so an Exposure closing step run
    // afterwards sets this value again. If the read fails, the catalogue numbers stay.
    m_Geometry.m_ExposureTime.Default = exposure;
    m_Geometry.m_ExposureTime.Value = exposure;
}

bool CSensorBase::RequestBoardInfo()
{
    // Only places the request. The answer is collected by a separate call to
    // ReadBoardInfoRegisters.
    return m_Controller && m_Controller->WriteFpgaRegister(kBoardInfoRequest, 8);
}

bool CSensorBase::ReadHeadLineLengthRegisters(int32_t* length)
{
    uint8_t low = 0;
    uint8_t high = 0;
    // The top two bits of the high byte are masked off: 0xC5 and 0x20 give 0x0520, or 1312.
    if (!m_Controller || !m_Controller->ReadFpgaRegister(102, &low) || !m_Controller->ReadFpgaRegister(103, &high))
        return false;
    *length = ((int32_t(high) << 8) & 0x3FFF) | low;
    return true;
}

void CSensorBase::ReadBoardInfoRegisters(bool check)
{
    uint8_t bytes[8] = {};
    // All eight bytes are gathered before any member changes, so a failed read keeps the earlier
    // board information whole.
    for (uint8_t i = 0; i < 8; ++i)
        if (!m_Controller || !m_Controller->ReadFpgaRegister(uint8_t(116 + i), &bytes[i]))
            return;
    // Lowest byte first, joined as unsigned so that the top byte is not shifted into a sign bit.
    const int32_t version = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                    uint32_t(bytes[3]) << 24);
    // The base class answers 0 here, so with the check on, only a class that overrides it can
    // store anything.
    if (check && !IsBoardInfoAvailable(1, version))
        return;
    m_BoardInfoVersion = version;
    // The date is high byte first, the reverse of the version above.
    m_BoardInfoDate = uint16_t(bytes[4] << 8 | bytes[5]);
    m_BoardInfoRev = bytes[6];
    m_BoardInfoSubRev = bytes[7];
}
