// The operation table of the USB3-J5 camera: the rows that forward to the
// sensor, made from the slot table, and the camera-level work of the
// exposure, pixel-clock, register and console slots. Without a sensor each
// answers as the sensor-less camera and writes no output.
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Longest exposure, in the units of SetExposureTimeUs, that still gets the fixed frame timeout.
constexpr uint32_t kShortExposureUnits = 50000;
constexpr uint32_t kShortExposureTimeoutMs = 5000;
// SetExposureSec leaves the frame timeout alone up to and including this length.
constexpr double kLongExposureSec = 2.0;
// Used both as the limit for the FPGA to become ready and as the timeout of each I2C transfer, so
// one board access can take several times this long.
constexpr uint32_t kBoardWaitMs = 3000;
constexpr uint16_t kQ57ZeltProduct = 0x3200;
constexpr uint16_t kConsoleProduct = 0x3180;
// Size of the local receive buffer and also the upper limit for the count the head reports; the
// two must stay equal.
constexpr int32_t kConsoleBytes = 256;
constexpr int32_t kSuperSpeed = 4;
constexpr int32_t kFastClockMode = 2;

// The slot numbers of the table, which must run 0 (the destructor) to 203.
#define J5_OWN(slot, ...) slot,
// The slot table is included twice in this file. In this first pass each row shrinks to its slot
// number, which lets the compiler check the numbering; in the second pass the rows become method
// bodies. A new kind of row needs a macro in both passes.
#define J5_FIXED(slot, name, answer) slot,
#define J5_GEOMETRY(slot, name, member) slot,
#define J5_PASS(slot, name, sensorOp, params, args, without) slot,
#define J5_VOID(slot, name) slot,
#define J5_VALUE(slot, name) slot,
#define J5_CHANNEL_VALUE(slot, name) slot,
#define J5_GUARDED(slot, name) slot,
#define J5_POINTER(slot, name) slot,
constexpr int32_t kSlots[] = {
    0,
#include "drivers/j5/RadUvaU3J5SlotTable.h"
};

// Each entry must equal its own index. A list such as 0, 1, 3 fails at index 2, and a repeated
// number fails in the same way, which the size check alone would not notice if another slot were
// left out.
constexpr bool SlotsRunInOrder()
{
    for (size_t i = 0; i < std::size(kSlots); ++i) {
        if (kSlots[i] != int32_t(i))
            return false;
    }
    return true;
}
// 204 entries are the leading 0 for the destructor, which is not a table row, plus the rows for
// slots 1 to 203.
static_assert(std::size(kSlots) == 204, "the camera has 204 slots");
static_assert(SlotsRunInOrder(), "the slot table lists every slot once, in order");

}  // namespace

// ---- the rows made from the table ----------------------------------------------------------------
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define J5_OWN(slot, ...)
// Rows marked J5_OWN expand to nothing in this pass because their methods are written by hand. A
// J5_FIXED row answers a constant and does not look at the sensor.
#define J5_FIXED(slot, name, answer)                                                                   \
    int32_t CRadUvaU3J5Base::name() { return answer; }
// Reads a field of the sensor's geometry directly, with no call to the sensor.
#define J5_GEOMETRY(slot, name, member)                                                                \
    int32_t CRadUvaU3J5Base::name() { return m_Sensor ? m_Sensor->m_Geometry.member : 0; }
// params and args arrive with their own parentheses, so they paste as the parameter list and the
// call's argument list. The last column is the answer given when there is no sensor.
#define J5_PASS(slot, name, sensorOp, params, args, without)                                           \
    int32_t CRadUvaU3J5Base::name params { return m_Sensor ? m_Sensor->sensorOp args : (without); }
#define J5_VOID(slot, name)                                                                            \
    void CRadUvaU3J5Base::name()                                                                       \
    {                                                                                                  \
        if (m_Sensor)                                                                                  \
            m_Sensor->name();                                                                          \
    }
// The sensor's return code is dropped: the method returns whatever the sensor left in value, or 0
// if it wrote nothing. Use J5_GUARDED where a failed call must read as 0.
#define J5_VALUE(slot, name)                                                                           \
    int32_t CRadUvaU3J5Base::name()                                                                    \
    {                                                                                                  \
        int32_t value = 0;                                                                             \
        if (m_Sensor)                                                                                  \
            m_Sensor->name(&value);                                                                    \
        return value;                                                                                  \
    }
// The same rule as J5_VALUE, with the channel handed on to the sensor without a range check here.
#define J5_CHANNEL_VALUE(slot, name)                                                                   \
    int32_t CRadUvaU3J5Base::name(int32_t channel)                                                     \
    {                                                                                                  \
        int32_t value = 0;                                                                             \
        if (m_Sensor)                                                                                  \
            m_Sensor->name(channel, &value);                                                           \
        return value;                                                                                  \
    }
// Returns the value only if the sensor call reports success, so a value written by a failing call
// is discarded. A genuine 0 and a failure look the same to the caller.
#define J5_GUARDED(slot, name)                                                                         \
    int32_t CRadUvaU3J5Base::name()                                                                    \
    {                                                                                                  \
        int32_t value = 0;                                                                             \
        return m_Sensor && m_Sensor->name(&value) ? value : 0;                                         \
    }
// Success and value are kept apart: the return value tells whether the read worked, and out is
// written only then. A null out is accepted and turns the call into a plain test.
#define J5_POINTER(slot, name)                                                                         \
    int32_t CRadUvaU3J5Base::name(int32_t* out)                                                        \
    {                                                                                                  \
        int32_t value = 0;                                                                             \
        if (!m_Sensor || !m_Sensor->name(&value))                                                      \
            return 0;                                                                                  \
        if (out)                                                                                       \
            *out = value;                                                                              \
        return 1;                                                                                      \
    }
#include "drivers/j5/RadUvaU3J5SlotTable.h"
#pragma GCC diagnostic pop

// ---- pixel clock, region, exposure ---------------------------------------------------------------------

int32_t CRadUvaU3J5Base::SetPixelClockMode(int32_t mode)
{
    if (!m_Sensor)
        return 0;
    // Only a request for the fast mode is checked against the link, and the timestamped product is
    // exempt. If the speed can't be read, the requested mode goes through unchanged.
    if (m_ProductId != J5_PRODUCT_TIMESTAMPED && mode == kFastClockMode && m_Device) {
        int32_t speed = 0;
        if (m_Device->GetDeviceSpeed(&speed) && speed != kSuperSpeed)
            mode = 0;  // the fast clock needs a SuperSpeed link
    }
    return m_Sensor->SetPixelClockMode(mode);
}

int32_t CRadUvaU3J5Base::GetROI(int32_t* x, int32_t* y, int32_t* width, int32_t* height, int32_t* mode)
{
    // The sensor's order differs from this method's parameters, so the values pass through an
    // array. A sensor answer of 8, 640, 16, 480, 0 is handed out as x 8, y 16, width 640, height
    // 480, mode 0.
    int32_t region[5] = {};  // x, width, y, height, mode as the sensor orders them
    if (!m_Sensor || !m_Sensor->GetROI(&region[0], &region[1], &region[2], &region[3], &region[4]))
        return 0;
    // This list must follow the order of region, not that of the parameters, or width and y would
    // be swapped. Null outputs are skipped, so a caller can ask for just some of the values.
    int32_t* outputs[5] = {x, width, y, height, mode};
    for (int32_t i = 0; i < 5; ++i) {
        if (outputs[i])
            *outputs[i] = region[i];
    }
    return 1;
}

int32_t CRadUvaU3J5Base::SetExposureTimeUs(uint32_t units)
{
    if (!m_Sensor)
        return 0;
    // Set before the exposure is handed on, so that frame waits already allow for the longer time.
    // 50000 units give 5000 ms, and 100000 units give 20000 ms. The new timeout stays even if the
    // sensor refuses the exposure.
    m_FrameTimeout = units <= kShortExposureUnits ? kShortExposureTimeoutMs : units / 5;
    if (m_ProductId == kQ57ZeltProduct) {
        // The head takes a new exposure only between frames: the capture
        // thread applies it before its next read.
        m_PendingExposure = int32_t(units);
        // Raised after the value is stored: in the other order the capture thread could see the
        // flag and apply the previous exposure. The 1 returned means queued, not yet applied by
        // the head.
        m_PendingExposureFlag = 1;
        return 1;
    }
    return m_Sensor->SetExposureTimeUs(int32_t(units));
}

int32_t CRadUvaU3J5Base::SetExposureSec(double seconds)
{
    if (!m_Sensor)
        return 0;
    // Allows one second beyond the exposure: 10 s gives 11000 ms. The cap keeps the conversion to
    // 32 bits defined for huge values, and a NaN or infinity leaves the timeout unchanged.
    if (std::isfinite(seconds) && seconds > kLongExposureSec)
        m_FrameTimeout = uint32_t(std::min((seconds + 1.0) * 1000.0, double(UINT32_MAX)));
    return m_Sensor->SetExposureSec(seconds);
}

// ---- sensor registers ---------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::ReadThroughSensor(int32_t (CSensorBase::*read)(uint32_t, int32_t*), int32_t reg,
                                           int32_t* ok)
{
    // Shared path of the two register reads below, which differ only in the sensor method they
    // pass in. ok is set to 1 on success but not cleared on failure, so callers must start it at
    // 0, as GetPatternGenerator does.
    int32_t value = 0;
    if (!m_Sensor || !((*m_Sensor).*read)(uint32_t(reg), &value))
        return 0;
    if (ok)
        *ok = 1;
    return value;
}

int32_t CRadUvaU3J5Base::ReadSensorRegister(int32_t, int32_t reg, int32_t* ok)
{
    // The first parameter is ignored, since the camera has a single sensor object.
    return ReadThroughSensor(&CSensorBase::ReadSensorRegister, reg, ok);
}

int32_t CRadUvaU3J5Base::ReadSensorRegisterChecked(int32_t, int32_t reg, int32_t* ok)
{
    return ReadThroughSensor(&CSensorBase::ReadSensorRegisterChecked, reg, ok);
}

int32_t CRadUvaU3J5Base::AccessBoardRegister(int32_t sensorIndex, int32_t function, void* data)
{
    // A camera has one sensor object: index 0.
    if (!m_Sensor || sensorIndex != 0)
        return 0;
    return m_Sensor->AccessBoardRegister(function, data);
}

// ---- the Y87REDE head's console -----------------------------------------------------------------------

int32_t CRadUvaU3J5Base::ReadSerialConsole(char* buffer, int32_t length)
{
    if (!m_Sensor || m_ProductId != kConsoleProduct)
        return 0;
    // The head is read into a local buffer of fixed size first, so the caller's length does not
    // limit what is fetched; bytes beyond that length are dropped.
    char received[kConsoleBytes] = {};
    const int32_t count = m_Sensor->ReadSerialConsole(received, kConsoleBytes);
    // The head's count is not trusted beyond the buffer it was given.
    const int32_t copied = buffer && length > 0 ? std::min(std::clamp(count, 0, kConsoleBytes), length) : 0;
    std::copy(received, received + copied, buffer);
    return count;
}

int32_t CRadUvaU3J5Base::WriteSerialConsole(const char* text, int32_t length)
{
    // INT32_MAX is refused because length + 1 below would overflow. A length of 0 is allowed and
    // sends just the closing zero.
    if (!m_Sensor || m_ProductId != kConsoleProduct || !text || length < 0 || length == INT32_MAX)
        return 0;
    std::vector<char> data(size_t(length) + 1, 0);  // the closing zero byte is sent too
    std::copy(text, text + length, data.begin());
    return m_Sensor->WriteSerialConsole(data.data(), length + 1);
}

// Log text is accepted and dropped.
void CRadUvaU3J5Base::WriteLog(const char*) {}

// ---- camera-level registers ------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::WriteFpgaRegister(int32_t reg, int32_t value)
{
    // The timestamped product is refused here and in ReadFpgaRegister, so everything built on
    // these two methods, such as the threshold and the board-word access, fails on it too.
    if (!m_Device || m_ProductId == J5_PRODUCT_TIMESTAMPED)
        return 0;
    // Both arguments are cut to their low 8 bits.
    return m_Device->WriteFpgaRegister(uint8_t(reg), uint8_t(value));
}

int32_t CRadUvaU3J5Base::ReadFpgaRegister(int32_t reg, int32_t* ok)
{
    uint8_t value = 0;
    const bool read =
        m_Device && m_ProductId != J5_PRODUCT_TIMESTAMPED && m_Device->ReadFpgaRegister(uint8_t(reg), &value);
    // Unlike the sensor reads above, ok is written on failure too. It is the way to tell a
    // register holding 0 from a failed read.
    if (ok)
        *ok = read ? 1 : 0;
    return read ? value : 0;
}

int32_t CRadUvaU3J5Base::WaitFpgaReady(uint32_t milliseconds)
{
    const uint32_t start = GetTickCount();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms. With a limit of 0 the status is never read and the answer is 0.
    while (GetTickCount() - start < milliseconds) {
        int32_t ok = 0;
        const int32_t status = ReadFpgaRegister(2, &ok);
        // A failed read ends the wait at once instead of using up the time limit.
        if (!ok)
            return 0;
        // Bit 1 of register 2 is the busy flag: the FPGA counts as ready once it is clear.
        if ((status & 0x02) == 0)
            return 1;
        Sleep(1);
    }
    return 0;
}

int32_t CRadUvaU3J5Base::WriteSensorBoardWord(int32_t device, int32_t reg, int32_t value)
{
    if (!WaitFpgaReady(kBoardWaitMs) || !m_Sensor || !m_Sensor->m_Controller)
        return 0;
    // Register and value go out high byte first: register 0x3012 with value 0x01F4 is sent as 30
    // 12 01 F4. The device number is a 7-bit I2C address, doubled to its 8-bit form, so 0x10
    // becomes 0x20.
    const uint8_t bytes[4] = {uint8_t(reg >> 8), uint8_t(reg), uint8_t(value >> 8), uint8_t(value)};
    return m_Sensor->m_Controller->I2cWrite(uint8_t(device * 2), bytes, 4, kBoardWaitMs);
}

int32_t CRadUvaU3J5Base::ReadSensorBoardWord(int32_t device, int32_t reg, int32_t* value)
{
    if (!WaitFpgaReady(kBoardWaitMs) || !m_Sensor || !m_Sensor->m_Controller)
        return 0;
    CControllerBase& controller = *m_Sensor->m_Controller;
    const uint8_t bytes[2] = {uint8_t(reg >> 8), uint8_t(reg)};
    // A read takes two transfers: the first sets the register address in the device, and the
    // second fetches the word from there after a 1 ms pause. If the first fails, the second is not
    // attempted.
    const int32_t written = controller.I2cWrite(uint8_t(device * 2), bytes, 2, kBoardWaitMs);
    Sleep(1);
    uint8_t word[2] = {};
    if (!written || !controller.I2cRead(uint8_t(device * 2), word, 2, kBoardWaitMs))
        return 0;
    // The high byte arrives first: 0x01 and 0xF4 give 1 * 256 + 244 = 500. A null value still
    // performs the read and reports its success.
    if (value)
        *value = word[0] * 256 + word[1];
    return 1;
}
