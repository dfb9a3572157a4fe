/*
 * Runs the head in one of two drive modes taken from a table. SetDriveMode stops the stream,
 * writes the common and the mode's own registers, sets the FPGA timing and window, restarts the
 * stream and sends the exposure again under the new limits. Sensor writes are recorded in
 * m_RegisterShadow, which answers the reads.
 */
#include "drivers/j5/sensors/SensorIMX183.h"

#include <iterator>
#include <span>
#include <utility>

#include "platform/Sleep.h"

CSensorIMX183::CSensorIMX183(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_IMX183, controller, busAddress)
{
    if (!m_Controller)
        return;
    m_Controller->WriteFpgaRegister(0x30, 0);
    Sleep(10);
    // The class is named because a virtual call made in a constructor or destructor does not reach
    // a derived class anyway.
    CSensorIMX183::WriteSensorRegister(0, 2);
    Sleep(1);
    CSensorIMX183::WriteSensorRegister(0, 0);
    Sleep(16);
    // No table mode is -1, so the first SetDriveMode writes everything.
    m_DriveMode = -1;
}

CSensorIMX183::~CSensorIMX183()
{
    if (m_Controller) {
        // The stream is stopped before the sensor is put in standby.
        m_Controller->WriteFpgaRegister(0x30, 0);
        Sleep(10);
        CSensorIMX183::WriteSensorRegister(0, 3);  // standby
        Sleep(100);
    }
    m_DriveMode = -1;
}

int32_t CSensorIMX183::WriteSensorRegister(uint32_t reg, uint32_t value)
{
    return WriteAndWaitBridge(reg, value, m_RegisterShadow);
}

int32_t CSensorIMX183::ReadSensorRegister(uint32_t reg, int32_t* value)
{
    // The answer comes from the shadow and not from the chip, so a change the sensor makes itself
    // is not seen here.
    if (!value)
        return 0;
    *value = m_RegisterShadow.Lookup(reg);
    return 1;
}

namespace {

struct DRIVEMODE {
    // Only a view: the arrays it points to must live as long as the table, as the namespace
    // constants do.
    std::span<const std::pair<uint32_t, uint32_t>> sensor;
    uint8_t timing[4];        // FPGA registers 50-53
    int32_t lineLength;
    int32_t frameLength;
    uint8_t window[9];        // FPGA registers 64, 65, 68, 69, 72, 73, 76, 77, 80
    bool pulsedStart;
    int32_t exposureMin;
    int32_t exposureMax;
    int32_t exposureUsMax;
};

constexpr std::pair<uint32_t, uint32_t> kCommonBlock[] = {
    {0x001, 17}, {0x058, 55}, {0x05A, 43}, {0x312, 17}, {0x355, 0},  {0x381, 0},  {0x52E, 2},
    {0x530, 11}, {0x531, 11}, {0x532, 11}, {0x533, 11}, {0x534, 11}, {0x535, 11}, {0x53F, 29},
    {0x541, 29}, {0x545, 0},  {0x548, 2},  {0x54B, 0},  {0x555, 2},  {0x563, 5},  {0x5A4, 0},
    {0x5A5, 7},  {0x5AA, 0},  {0x5D1, 22}, {0x5D2, 21}, {0x5D3, 20}, {0x65C, 1},  {0x65E, 1},
};
static_assert(std::size(kCommonBlock) == 28);

constexpr std::pair<uint32_t, uint32_t> kMode0Sensor[] = {
    {0x002, 0}, {0x003, 0}, {0x004, 0},  {0x005, 1},  {0x006, 0}, {0x007, 0}, {0x008, 0}, {0x009, 0}, {0x00A, 0},
    {0x00B, 7}, {0x00C, 0}, {0x011, 0},  {0x01A, 0},  {0x045, 50}, {0x06F, 0}, {0x070, 0}, {0x071, 0},
};
constexpr std::pair<uint32_t, uint32_t> kMode1Sensor[] = {
    {0x002, 0}, {0x003, 34}, {0x004, 25}, {0x005, 17}, {0x006, 80}, {0x007, 0}, {0x008, 0},
    {0x00B, 7}, {0x00C, 0},  {0x011, 0},  {0x01A, 0},  {0x045, 50}, {0x06F, 0}, {0x070, 0}, {0x071, 0}, {0x00A, 0},
};
constexpr uint8_t kWindowRegisters[9] = {64, 65, 68, 69, 72, 73, 76, 77, 80};

// The index is the drive mode. In both rows the longest exposure equals the frame length, 4444 and
// 3773, so change them together.
constexpr DRIVEMODE kIMX183DriveModes[2] = {
    {kMode0Sensor, {56, 4, 92, 17}, 1080, 4444, {95, 14, 144, 21, 24, 0, 108, 0, 0}, false, 10, 4444, 666},
    {kMode1Sensor, {124, 2, 189, 14}, 636, 3773, {48, 7, 200, 10, 6, 0, 53, 0, 1}, true, 8, 3773, 333},
};

constexpr uint8_t kStreamRegister = 0x30;

}  // namespace

int32_t CSensorIMX183::InitSensor()
{
    if (!m_Controller)
        return 0;
    // The drive mode comes first because it sets the line and frame length, the exposure limits
    // and the running stream.
    SetDriveMode(0);
    SetExtTrigger(0);
    RunClosingSteps();
    return 1;
}

int32_t CSensorIMX183::SetDriveMode(int32_t mode)
{
    if (mode == m_DriveMode)
        return 1;
    auto fpga = [this](uint8_t reg, uint8_t value) {
        if (m_Controller)
            m_Controller->WriteFpgaRegister(reg, value);
    };
    fpga(kStreamRegister, 0);
    Sleep(10);
    Sleep(100);
    fpga(kStreamRegister, 0);
    Sleep(10);
    Sleep(1);
    WriteSensorRegister(0, 0);
    Sleep(16);
    for (auto [reg, value] : kCommonBlock)
        WriteSensorRegister(reg, value);
    // An unknown mode is refused only after the stream has been stopped and the common block
    // written; m_DriveMode is not changed.
    if (mode != 0 && mode != 1)
        return 0;
    const DRIVEMODE& d = kIMX183DriveModes[mode];
    for (auto [reg, value] : d.sensor)
        WriteSensorRegister(reg, value);
    for (uint8_t i = 0; i < 4; ++i)
        fpga(uint8_t(50 + i), d.timing[i]);
    m_Geometry.m_LineLength = d.lineLength;
    m_Geometry.m_FrameLength = d.frameLength;
    for (size_t i = 0; i < std::size(kWindowRegisters); ++i)
        fpga(kWindowRegisters[i], d.window[i]);
    // Mode 1 starts the stream for 100 ms, stops it and writes 0x003-0x006 again with the values
    // of kMode1Sensor before the final start. A change to these values must be made in both
    // places.
    if (d.pulsedStart) {
        Sleep(10);
        fpga(kStreamRegister, 1);
        Sleep(100);
        fpga(kStreamRegister, 0);
        for (auto [reg, value] : {std::pair{0x003u, 34u}, {0x004, 25}, {0x005, 17}, {0x006, 80}})
            WriteSensorRegister(reg, value);
    }
    fpga(kStreamRegister, 1);
    m_Geometry.m_ExposureTime.Min = d.exposureMin;
    m_Geometry.m_ExposureTime.Max = d.exposureMax;
    m_Geometry.m_ExposureTimeUs.Min = 1;
    m_Geometry.m_ExposureTimeUs.Max = d.exposureUsMax;
    m_DriveMode = mode;
    // Called last, so the stored exposure is applied with the new limits and line length already
    // in place: mode 0 allows up to 666, mode 1 up to 333.
    SetExposureTimeUs(m_Geometry.m_ExposureTimeUs.Value);
    return 1;
}
