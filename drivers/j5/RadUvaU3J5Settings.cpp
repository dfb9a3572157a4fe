// The acquisition settings of the USB3-J5 camera: bit depth, capture window
// and external trigger. Each does its product's part (J5Acquisition) and
// hands the sensor's part to the sensor object; the capture engine's
// operations stop, start and size the capture around them.
#include "drivers/j5/J5Acquisition.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/Sleep.h"

namespace {

constexpr uint8_t kDepthRegister = 60;
constexpr uint8_t kDepth16Bit = 2;
constexpr uint8_t kDepth8Bit = 1;
constexpr uint32_t kAbortSettleMs = 100;
constexpr uint32_t kThreadEndWaitMs = 5000;
constexpr uint32_t kSettleMs = 10;
constexpr uint32_t kTriggeredFrameWaitMs = 60000;
constexpr int32_t kCounterCapture = 3;
constexpr int32_t kTriggeredCapture = 2;
constexpr int32_t kNewFrame = 3;

// Turns a product row's rule into the byte for its depth register. The rules part ways at mode 2:
// J5_DEPTH_ON_MODE_1 gives row.off, J5_DEPTH_ON_NON_ZERO gives row.on.
uint8_t DepthValue(const J5DEPTHROW& row, int32_t mode)
{
    switch (row.value) {
    case J5_DEPTH_THE_MODE: return uint8_t(mode);
    case J5_DEPTH_ON_MODE_1: return mode == 1 ? row.on : row.off;
    case J5_DEPTH_ON_NON_ZERO: return mode != 0 ? row.on : row.off;
    case J5_DEPTH_ON_ZERO: return mode == 0 ? row.on : row.off;
    case J5_DEPTH_NO_REGISTER: break;
    }
    // SetBitDepth tests for J5_DEPTH_NO_REGISTER before it calls, so this 0 is not written for
    // such a row.
    return 0;
}

bool IsTriggerMode(int32_t mode) { return mode >= 1 && mode <= 3; }

}  // namespace

// ---- bit depth ---------------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::SetBitDepth(int32_t mode)
{
    // The buffers are made anew here, so never under a running capture thread.
    std::lock_guard<std::recursive_mutex> control(m_CaptureControl);
    if (!m_Device || m_Running.load())
        return 0;
    const J5DEPTHROW& row = J5DepthRowOf(m_ProductId);
    if (mode > row.maxMode)
        return 0;
    switch (row.follow) {
    // The requested mode is dropped for these products: a call with 0 also ends in 16-bit and can
    // answer 1.
    case J5_DEPTH_COMMON_16BIT:
        return SetCommonBitDepth(1);
    case J5_DEPTH_SENSOR_THEN_COMMON:
        if (m_Sensor)
            m_Sensor->SetBitDepth(mode);
        return SetCommonBitDepth(mode);
    case J5_DEPTH_REALLOCATE:
    case J5_DEPTH_SENSOR_REALLOCATE:
        break;
    }
    // A product write that fails is not final: the common step is tried.
    if (row.value != J5_DEPTH_NO_REGISTER && !WriteDepthRegister(row.reg, DepthValue(row, mode)))
        return SetCommonBitDepth(mode);
    // Modes 1 and 2 are both kept as format 1. The format is set before AllocateBuffers, which
    // runs here even when it has not changed.
    m_PixelFormat = mode != 0 ? 1 : 0;
    if (row.follow == J5_DEPTH_SENSOR_REALLOCATE && m_Sensor)
        m_Sensor->SetBitDepth(mode);
    return AllocateBuffers();
}

int32_t CRadUvaU3J5Base::WriteDepthRegister(uint8_t reg, uint8_t value)
{
    return m_Device->WriteFpgaRegister(reg, value);
}

// The depth goes to the hardware first, so a failed write leaves both m_PixelFormat and the
// buffers as they were.
int32_t CRadUvaU3J5Base::SetCommonBitDepth(int32_t mode)
{
    const bool sixteen = mode == 1;
    const int32_t written = m_ProductId == J5_PRODUCT_TIMESTAMPED
                                ? m_Device->WriteVendor3C(sixteen ? 1 : 0)
                                : WriteDepthRegister(kDepthRegister, sixteen ? kDepth16Bit : kDepth8Bit);
    if (!written)
        return 0;
    // With the format unchanged the write above is still made, but the existing buffers are kept.
    if (m_PixelFormat == mode)
        return 1;
    m_PixelFormat = mode;
    return AllocateBuffers();
}

// ---- capture window ----------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode)
{
    std::lock_guard<std::recursive_mutex> control(m_CaptureControl);
    if (!m_Sensor)
        return 0;
    // A reference into the sensor's own record: what is stored below is what the next call
    // compares against.
    SENSORGEOMETRY& g = m_Sensor->m_Geometry;
    // This product's capture is ended before the window is written, even when the window is the
    // same; the shortcut below is not tried for it.
    if (m_ProductId == J5_PRODUCT_KN58) {
        if (m_Thread.joinable()) {
            Sleep(kAbortSettleMs);
            if (m_Device)
                m_Device->AbortPipe();
            // A thread that does not end in time is ended by the forced stop.
            WaitForThreadEnd(kThreadEndWaitMs);
        }
        StopCapture(1);
    } else if (!IsJ5Group3310(m_ProductId) && m_Sensor->m_RoiDirty == 0 && x == g.m_RoiX && y == g.m_RoiY &&
               width == g.m_RoiWidth && height == g.m_RoiHeight && mode == g.m_RoiMode) {
        return 1;
    }
    // The sensor takes each offset with its extent (x, width, y, height), unlike this method's own
    // parameter order.
    if (!m_Sensor->SetROI(x, width, y, height, mode))
        return 0;
    int32_t applied[5] = {};  // x, width, y, height, mode
    // The region is read back because the sensor may apply other values than those asked for. If
    // width 1001 were applied as 1000, a repeated request for 1001 would differ from the record
    // and go to the sensor again.
    if (m_Sensor->GetROI(&applied[0], &applied[1], &applied[2], &applied[3], &applied[4])) {
        g.m_RoiX = applied[0];
        g.m_RoiWidth = applied[1];
        g.m_RoiY = applied[2];
        g.m_RoiHeight = applied[3];
        g.m_RoiMode = applied[4];
    }
    m_BuffersStale = 1;
    return 1;
}

// True once m_ThreadEnded is set, at once if it already is; false when the time runs out. The
// predicate keeps a spurious wake-up from counting as the end.
bool CRadUvaU3J5Base::WaitForThreadEnd(uint32_t ms)
{
    std::unique_lock<std::mutex> guard(m_ThreadLock);
    return m_ThreadEndedEvent.wait_for(guard, std::chrono::milliseconds(ms), [this] { return m_ThreadEnded; });
}

// ---- external trigger ----------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::SetExtTrigger(int32_t mode, int32_t force)
{
    std::lock_guard<std::recursive_mutex> control(m_CaptureControl);
    if (!m_Sensor)
        return 0;
    if (!force && mode == m_TriggerMode.load())
        return 1;
    // While the change runs no real mode is on record, so after an early failure the same request
    // is not skipped as unchanged.
    m_TriggerMode = -1;
    StopCapture(0);
    CreateFrameEvent();
    const J5TRIGGERROW& row = J5TriggerRowOf(m_ProductId);
    switch (row.steps) {
    case J5_TRIGGER_ARMED:
        WriteFpgaRegister(row.reg, mode != 0 ? 1 : 0);
        m_Sensor->SetExtTrigger(mode);
        if (mode != 0)
            ArmTriggerCounter(mode);
        break;
    case J5_TRIGGER_TOGGLED:
        // The register always passes through 0 with the sensor in trigger mode, so switching on
        // gives a fresh change from 0 to 1. Only mode 0 then takes the sensor out of trigger mode.
        m_Sensor->SetExtTrigger(1);
        WriteFpgaRegister(row.reg, 0);
        if (mode != 0)
            WriteFpgaRegister(row.reg, 1);
        else
            m_Sensor->SetExtTrigger(0);
        break;
    case J5_TRIGGER_FPGA_MASKED:
        // Only the FPGA is told here, and the masked mode is the one recorded. With mask 1, mode 3
        // is stored as 1, so a second request for 3 runs the whole change again.
        WriteFpgaRegister(row.reg, mode & row.mask);
        m_TriggerMode = mode & row.mask;
        return 1;
    case J5_TRIGGER_BY_BOARD:
        return SetTriggerByBoard(mode);
    case J5_TRIGGER_SENSOR_ANSWER_1:
        // A row with a non-negative sensorOn replaces every non-zero mode by that value; mode 0
        // reaches the sensor as 0. The mode recorded is still the requested one.
        m_Sensor->SetExtTrigger(mode != 0 && row.sensorOn >= 0 ? row.sensorOn : mode);
        break;
    case J5_TRIGGER_SENSOR:
        if (!IsTriggerMode(mode)) {
            m_Sensor->SetExtTrigger(mode);
            break;
        }
        // The trigger mode stays -1 when the sensor refuses a trigger.
        return m_Sensor->SetExtTrigger(mode) ? EndTriggerChange(mode) : 0;
    }
    m_TriggerMode = mode;
    return 1;
}

// A status packet alone brings the head's counter; then one triggered frame is armed.
int32_t CRadUvaU3J5Base::ArmTriggerCounter(int32_t)
{
    m_LastCounter = 0;
    if (!StartCapture(kCounterCapture))
        return 0;
    Sleep(kSettleMs);
    // The status capture's thread must have ended before the triggered capture is started; on a
    // time-out that second start is not made.
    if (!WaitForThreadEnd(kThreadEndWaitMs))
        return 0;
    Sleep(kSettleMs);
    return StartCapture(kTriggeredCapture);
}

int32_t CRadUvaU3J5Base::SetTriggerByBoard(int32_t mode)
{
    uint16_t version = 0;
    if (m_Sensor->GetBoardVersion(&version)) {
        // Boards up to this version get the mode without a capture, and mode 1 goes straight on to
        // reading the counter.
        if (version <= J5_TRIGGER_LEGACY_BOARD) {
            m_Sensor->SetExtTrigger(mode);
            if (mode == 1)
                return EndTriggerChange(mode);
        } else if (mode == 0 || mode == 1) {
            m_Sensor->SetExtTrigger(mode);
            // Newer boards read the counter only after a triggered frame has arrived. This can
            // block for up to 60 seconds, with SetExtTrigger holding m_CaptureControl throughout.
            if (mode == 1 && StartCapture(kTriggeredCapture) && WaitForFrame(kTriggeredFrameWaitMs) == kNewFrame)
                return EndTriggerChange(mode);
        }
    }
    m_TriggerMode = mode;
    return 1;
}

// Common end of a successful switch to a trigger mode: the counter is read first, and only then
// does m_TriggerMode leave -1.
int32_t CRadUvaU3J5Base::EndTriggerChange(int32_t mode)
{
    ReadTriggerCounter();
    m_TriggerMode = mode;
    return 1;
}
