/*
 * Finds, opens, initialises and closes one USB3-J5 camera. CreateDevice makes the device object
 * and SetProductId chooses the product; Open then looks the instance up in the device table,
 * selects it, builds the matching sensor object and runs InitCamera. That step waits for the FX3
 * in a way that depends on the product before it tests and initialises the sensor. The sensor is
 * given the device object as its controller, so both belong to the same opening. Close returns the
 * object to a state from which CreateDevice can start again, and the queries at the end answer
 * with a failure value when there is no device.
 */
#include "drivers/j5/RadUvaU3J5Base.h"

#include "drivers/j5/sensors/SensorFactory.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint16_t kVersionWithReadyWait = 0x1101;
// With the pause of 500 ms between polls, 400 attempts last at least 200 seconds and 40 attempts
// about 20.
constexpr int32_t kReadyAttempts = 400;
constexpr int32_t kShortReadyAttempts = 40;
constexpr uint32_t kReadyPauseMs = 500;
constexpr uint32_t kReadyActionMs = 25000;
constexpr uint8_t kChipIdBus = 0x20;
constexpr uint16_t kMT9F002ChipId = 302;
constexpr uint32_t kI2cTimeoutMs = 1000;

// The low byte comes first: bytes 0x01 and 0x11 give 0x1101, the lowest version that has the ready
// wait.
uint16_t VersionOf(const uint8_t* block) { return uint16_t(block[24] | block[25] << 8); }

const char* Outcome(bool ok) { return ok ? "succeed" : "failed"; }

}  // namespace

CRadUvaU3J5Base::CRadUvaU3J5Base() = default;

// The qualified name pins this class's Close, since the derived part of the object is already gone
// at this point.
CRadUvaU3J5Base::~CRadUvaU3J5Base() { CRadUvaU3J5Base::Close(); }

std::unique_ptr<CSensorBase> CRadUvaU3J5Base::MakeSensor(SENSORCLASS sensorClass, CControllerBase* controller,
                                                         uint8_t busAddress)
{
    return CreateSensor(sensorClass, controller, busAddress);
}

// ---- device -------------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::CreateDevice(const uint8_t* interfaceId)
{
    // Releases a previous device together with its sensor and buffers. The product id survives, so
    // it may be set before or after this call.
    Close();
    m_Device = std::make_unique<CZorCy3Cam>(interfaceId);
    return 1;
}

int32_t CRadUvaU3J5Base::GetDeviceCount(uint16_t productId)
{
    if (!m_Device)
        return 0;
    const int32_t entries = m_Device->EnumerateDevices();
    // Product id 0 asks for the total of the enumeration; the usability test applies only to the
    // count for one product.
    if (productId == 0)
        return entries;
    int32_t count = 0;
    FX3DEVICEENTRY entry;
    for (int32_t i = 0; i < entries; ++i) {
        if (m_Device->GetEntry(i, entry) && entry.ProductId == productId && m_Device->IsTableEntryUsable(i))
            ++count;
    }
    return count;
}

int32_t CRadUvaU3J5Base::SetProductId(uint16_t productId)
{
    m_ProductId = productId;
    // The KN58 head gets the deeper ring. The new count is used from the next allocation of the
    // ring.
    m_Ring.SetCount(productId == J5_PRODUCT_KN58 ? 8 : 4);
    return 1;
}

int32_t CRadUvaU3J5Base::GetProductId() { return m_ProductId; }

int32_t CRadUvaU3J5Base::TableIndexOf(int32_t instance)
{
    FX3DEVICEENTRY entry;
    for (int32_t i = 0; i < FX3_MAX_DEVICES; ++i) {
        // Callers must have checked m_Device. The whole table is walked, and the test for a
        // non-zero id keeps blank entries from matching when the product id itself is 0.
        if (m_Device->GetEntry(i, entry) && entry.ProductId == m_ProductId && entry.Instance == instance &&
            entry.ProductId != 0)
            return i;
    }
    return -1;
}

int32_t CRadUvaU3J5Base::IsDevicePresent(int32_t index)
{
    if (!m_Device || m_ProductId == -1)
        return 0;
    const int32_t entry = TableIndexOf(index);
    return entry >= 0 && m_Device->IsTableEntryUsable(entry) ? 1 : 0;
}

int32_t CRadUvaU3J5Base::SelectAndOpen(int32_t index)
{
    StopCapture(1);
    // The result differs from that of Open: 0 means success here and -1 failure.
    return Open(index) ? 0 : -1;
}

int32_t CRadUvaU3J5Base::Open(int32_t instance)
{
    // The tests run from left to right, so the enumeration is done before the presence test looks
    // through the table.
    if (!m_Device || m_ProductId == -1 || m_Device->EnumerateDevices() == 0 || !IsDevicePresent(instance))
        return 0;
    const int32_t entry = TableIndexOf(instance);
    if (entry < 0 || !m_Device->SelectDevice(entry)) {
        // The old sensor stays; it belongs to the previously selected device.
        m_BuffersStale = 1;
        return 0;
    }
    // The old sensor is given up only after the new device has been selected. If a later step
    // fails, the object may be left without a sensor, which InitCamera and GetGeometry test for.
    m_Sensor.reset();
    const J5PRODUCT* product = FindJ5Product(uint16_t(m_ProductId));
    if (!product || !CreateSensorFor(*product))
        return 0;
    // Recorded before the initialisation, so GetOpenedInstance names this instance even when
    // InitCamera fails.
    m_OpenedInstance = instance;
    m_BuffersStale = 1;
    return InitCamera();
}

bool CRadUvaU3J5Base::CreateSensorFor(const J5PRODUCT& product)
{
    SENSORCLASS sensorClass = product.sensorClass;
    if (product.productId == J5_PRODUCT_MT9F) {
        const uint8_t address[2] = {0, 0};
        uint8_t id[2] = {};
        // Two sensors share this product id, so the chip is asked which one it is: register
        // address 0 is written, then two bytes are read at the bus address plus 1. Only the read
        // decides whether the opening goes on.
        m_Device->I2cWrite(kChipIdBus, address, 2, kI2cTimeoutMs);
        if (!m_Device->I2cRead(kChipIdBus + 1, id, 2, kI2cTimeoutMs))
            return false;
        // The low byte comes first, so 302 arrives as 0x2E, 0x01. With another value the sensor
        // class of the table row stands.
        if (uint16_t(id[0] | id[1] << 8) == kMT9F002ChipId)
            sensorClass = SENSOR_MT9F002;
    }
    m_Sensor = MakeSensor(sensorClass, m_Device.get(), product.busAddress);
    if (!m_Sensor)
        return false;
    // The setting is used as two bits: J5_MODEL_BOTH is 3 and takes both branches, storing the
    // number first and then passing it to SetCameraModel. Product 0x32B0 does this with model 61.
    if (product.modelSetting & J5_MODEL_STORED)
        m_Sensor->m_CameraModel = product.model;
    if (product.modelSetting & J5_MODEL_SET)
        m_Sensor->SetCameraModel(product.model);
    return true;
}

// ---- initialisation ---------------------------------------------------------------------------------

bool CRadUvaU3J5Base::IsFx3Ready()
{
    uint8_t status = 0;
    // A failed read counts as not ready, the same as a status other than 1.
    return m_Device->ReadDeviceStatus(&status) && status == 1;
}

bool CRadUvaU3J5Base::ReadVersion(uint16_t* version)
{
    // The block starts at zero and the version is stored whatever the read returned, so the caller
    // has a defined value to log and must use the result to judge it.
    uint8_t block[FX3_DEVICE_INFO_SIZE] = {};
    const bool ok = m_Device->ReadDeviceInfo(block) != 0;
    *version = VersionOf(block);
    return ok;
}

// The controller's FPGA register 0x82 bit 0 pulsed high for 50 ms.
void CRadUvaU3J5Base::PulseFpga82()
{
    // m_Sensor must exist here; InitCamera checks that before it starts waiting.
    CControllerBase* controller = m_Sensor->m_Controller;
    if (!controller)
        return;
    uint8_t value = 0;
    controller->ReadFpgaRegister(0x82, &value);
    // Starting low guarantees a rising edge even if the bit was already set. The other seven bits
    // are written back as read, and the bit ends low.
    controller->WriteFpgaRegister(0x82, value & 0xFE);
    Sleep(50);
    controller->WriteFpgaRegister(0x82, value | 0x01);
    Sleep(50);
    controller->WriteFpgaRegister(0x82, value & 0xFE);
}

bool CRadUvaU3J5Base::WaitForFx3Ready(int32_t attempts, bool kp73Action)
{
    // The time of the last action starts at entry, so the first 25 seconds pass with polling
    // alone.
    uint32_t lastAction = GetTickCount();
    for (int32_t attempt = 0; attempt < attempts; ++attempt) {
        if (IsFx3Ready())
            return true;
        Sleep(kReadyPauseMs);
        // The short wait only polls, recognised by its number of attempts, so a caller with
        // another number gets the periodic action as well. The difference is unsigned and stays
        // right when the tick count wraps.
        if (attempts == kShortReadyAttempts || GetTickCount() - lastAction < kReadyActionMs)
            continue;
        if (kp73Action)
            CSensorBase::WriteDebugLog("FPGA reg0x81=0x1: %s", WriteFpgaRegister(0x81, 1) ? "succeed." : "failed.");
        else
            PulseFpga82();
        // Taken after the action, because the pulse itself sleeps for 100 ms and should not
        // shorten the next interval.
        lastAction = GetTickCount();
    }
    return false;
}

int32_t CRadUvaU3J5Base::InitCamera()
{
    // The transfer buffer comes first; without it the camera is neither queried nor touched.
    if (!m_Device || !m_Device->AllocateTransferBuffer())
        return 0;
    m_Device->ReadDeviceInfo(m_DeviceInfo);
    if (!m_Sensor)
        return 0;
    if (m_ProductId == J5_PRODUCT_TIMESTAMPED)
        m_Sensor->SetTriggerState(0x10000);
    uint16_t version = 0;
    switch (m_ProductId) {
    case 0x3140:
        WriteFpgaRegister(0x38, 0);
        WriteFpgaRegister(0x3E, 3);
        WriteFpgaRegister(0x38, 1);
        break;
    case 0x3180:
        // The console is connected only when the sensor does not answer. The common presence test
        // after the switch then gives it a second chance.
        if (!m_Sensor->IsSensorPresent())
            m_Sensor->ConnectSerialConsole();
        break;
    case J5_PRODUCT_KP73UV: {
        const bool cypressOk = ReadVersion(&version) && version >= kVersionWithReadyWait;
        int32_t ok16 = 0;
        int32_t ok19 = 0;
        const uint8_t reg16 = ReadFpgaRegister(16, &ok16);
        const uint8_t reg19 = ReadFpgaRegister(19, &ok19);
        const bool readsOk = ok16 && ok19;
        // Register 19 at zero needs register 16 to be at least 26, while bit 0x10 in register 19
        // needs at least 27. For example 0 with 26 passes and 0x10 with 26 does not.
        const bool fpgaOk = (reg19 == 0 && reg16 >= 26) || ((reg19 & 0x10) && reg16 >= 27);
        CSensorBase::WriteDebugLog("FPGAVer0=0x%X(%s) FPGAVer3=0x%X(%s)", reg16, Outcome(ok16), reg19,
                                   Outcome(ok19));
        // When an FPGA read failed, its values say nothing and the controller version alone
        // decides. If the conditions are not met, the reason is logged and the initialisation goes
        // on without waiting.
        if ((readsOk && cypressOk && fpgaOk) || (!readsOk && cypressOk)) {
            if (!WaitForFx3Ready(kReadyAttempts, true))
                return 0;
        } else {
            CSensorBase::WriteDebugLog("GPIO25 is not available. Cypress=0x%X(%s), FPGA [0]0x%X [3]0x%X(%s)%s",
                                       version, Outcome(cypressOk), reg16, reg19, Outcome(fpgaOk),
                                       readsOk ? "" : " -- read failed.");
        }
        break;
    }
    case 0x32C0:
    case 0x33B0: {
        int32_t ok19 = 0;
        const bool cypressOk = ReadVersion(&version) && version >= kVersionWithReadyWait;
        // Either condition is enough, and register 19 is read only when the controller version is
        // too low or could not be read.
        if (cypressOk || ReadFpgaRegister(19, &ok19) >= 9) {
            // A time-out is not a failure for these products: the sensor is restarted and the
            // common presence test decides.
            if (WaitForFx3Ready(kShortReadyAttempts, false))
                m_Sensor->WriteSensorRegister(0, 4);
            else
                m_Sensor->RestartSensor();
        }
        break;
    }
    case 0x33A0:
    case 0x33E0:
        break;
    default: {
        if (IsJ5Group3310(m_ProductId))
            break;
        // Read again instead of using m_DeviceInfo, because the version counts only if the read
        // succeeded and the result of the earlier read was not kept.
        uint8_t block[FX3_DEVICE_INFO_SIZE] = {};
        const bool read = m_Device->ReadDeviceInfo(block) != 0;
        const bool cypressOk = read && VersionOf(block) >= kVersionWithReadyWait;
        // The wait needs both the version and the flag in byte 52. Without them the values are
        // logged and the sensor is tried at once; with them a time-out ends the initialisation.
        if (cypressOk && block[52] == 1) {
            if (!WaitForFx3Ready(kReadyAttempts, false))
                return 0;
        } else {
            CSensorBase::WriteDebugLog("Cypress=0x%X(%s), GPIO25 flag=%d(%s)", VersionOf(block), Outcome(cypressOk),
                                       block[52], Outcome(block[52] == 1));
        }
        break;
    }
    }
    // Reached by every product whose wait did not fail. A sensor that does not answer makes the
    // opening fail before InitSensor is called.
    if (!m_Sensor->IsSensorPresent())
        return 0;
    return m_Sensor->InitSensor();
}

// ---- close ----------------------------------------------------------------------------------------------

void CRadUvaU3J5Base::PowerDownKai()
{
    if (m_Sensor) {
        m_Sensor->WriteSensorRegister(0, 3);
        m_Sensor->WriteSensorRegister(0x8000, 3);
    }
    if (!m_Device)
        return;
    // The registers are cleared in exactly this order with a pause of 1 ms between writes and none
    // after the last.
    constexpr uint8_t kRegisters[] = {37, 36, 31, 35, 34, 32, 33, 224};
    for (size_t i = 0; i < sizeof kRegisters; ++i) {
        m_Device->WriteFpgaRegister(kRegisters[i], 0);
        if (i + 1 < sizeof kRegisters)
            Sleep(1);
    }
}

int32_t CRadUvaU3J5Base::Close()
{
    m_TestPattern = 0;
    m_PatternId = 0;
    // Capture has to end before anything is released, since CJ5FrameRing::Free counts on no reader
    // being active. The power-down follows while the sensor and the device still exist, as it
    // writes through both.
    StopCapture(1);
    if (IsJ5KaiHead(m_ProductId))
        PowerDownKai();
    // CreateDevice and the destructor also come here when no device was made.
    if (m_Device) {
        m_Device->CloseDevice();
        m_Device.reset();
    }
    std::memset(m_DeviceInfo, 0, sizeof m_DeviceInfo);
    m_CaptureMode = 0;
    m_TransferBuffer.reset();
    m_TransferCapacity = 0;
    m_Ring.Free();
    m_Sensor.reset();
    m_Error = 0;
    return 1;
}

// ---- queries ----------------------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::ReadDeviceInfo(uint8_t* block) { return block && m_Device ? m_Device->ReadDeviceInfo(block) : 0; }

int32_t CRadUvaU3J5Base::ReadDeviceInfo2(uint8_t* block)
{
    return block && m_Device ? m_Device->ReadDeviceInfo2(block) : 0;
}

int32_t CRadUvaU3J5Base::GetGeometry(SENSORGEOMETRY* geometry)
{
    // A null pointer or a missing sensor gives 0, so a caller can ask before a camera is open.
    return geometry && m_Sensor ? m_Sensor->GetGeometry(geometry) : 0;
}

int32_t CRadUvaU3J5Base::GetDeviceName(int32_t index, char16_t* name, size_t capacity)
{
    FX3DEVICEENTRY entry;
    // The index is a position in the device table, not an instance number; the instance found
    // there goes into the name.
    if (!m_Device || !name || capacity == 0 || !m_Device->IsTableEntryUsable(index) ||
        !m_Device->GetEntry(index, entry))
        return 0;
    const J5PRODUCT* product = FindJ5Product(entry.ProductId);
    if (!product || !product->deviceName)
        return 0;
    char text[64] = {};
    const int length = std::snprintf(text, sizeof text, product->deviceName, entry.Instance);
    // A name that does not fit is refused rather than cut. The length excludes the terminator, so
    // 22 characters need a capacity of at least 23. The caller then gets an empty string along
    // with the 0.
    if (length < 0 || size_t(length) >= sizeof text || size_t(length) >= capacity) {
        name[0] = 0;
        return 0;
    }
    // The extra 1 copies the terminating zero as well. Going through uint8_t keeps a byte above
    // 0x7F from being sign-extended into a wrong character.
    std::transform(text, text + length + 1, name, [](char c) { return char16_t(uint8_t(c)); });
    return 1;
}

int32_t CRadUvaU3J5Base::GetDeviceVendorId(int32_t index)
{
    FX3DEVICEENTRY entry;
    return m_Device && m_Device->GetEntry(index, entry) ? entry.VendorId : 0;
}

int32_t CRadUvaU3J5Base::GetDeviceProductId(int32_t index)
{
    FX3DEVICEENTRY entry;
    return m_Device && m_Device->GetEntry(index, entry) ? entry.ProductId : 0;
}

int32_t CRadUvaU3J5Base::GetDeviceInstance(int32_t index)
{
    FX3DEVICEENTRY entry;
    // Failure is -1 here, where the vendor and product queries give 0, so it can be told from
    // instance 0.
    return m_Device && m_Device->GetEntry(index, entry) ? entry.Instance : -1;
}

int32_t CRadUvaU3J5Base::UsesTimestampedCapture() { return m_ProductId == J5_PRODUCT_TIMESTAMPED ? 1 : 0; }

int32_t CRadUvaU3J5Base::IsModelGroup3310() { return IsJ5Group3310(m_ProductId) ? 1 : 0; }

int32_t CRadUvaU3J5Base::GetOpenedInstance() { return m_OpenedInstance; }

int32_t CRadUvaU3J5Base::GetMaxDeviceCount() { return FX3_MAX_DEVICES; }

int32_t CRadUvaU3J5Base::WriteEeprom(uint16_t address, uint8_t byte)
{
    // One byte per call; without a device nothing is written and the result is 0.
    return m_Device ? m_Device->WriteEeprom(address, byte) : 0;
}

int32_t CRadUvaU3J5Base::ReadEeprom(uint16_t address, uint8_t* byte)
{
    // Without a device the caller's byte is left as it was, so the result must be checked before
    // it is used.
    return m_Device ? m_Device->ReadEeprom(address, byte) : 0;
}
