// The USB3-J5 camera object with its product's sensor driver against a head
// that answers from the input: byte 0 picks the product (its high nibble the
// head's readout orientation), byte 1 a fault (endpoint, kind, when), bytes
// 2-5 the payload length the status packets announce (0: the frame's own),
// bytes 6-7 the region the sensor is given (width, height in units of 8
// pixels, the low 6 bits; bit 6 of byte 6 gives the sensor chip 2-byte
// values), and the rest the replies of the vendor requests in order (device
// blocks, FPGA and sensor registers, the chip id, status bytes), each a
// length byte and that many bytes. The camera opens, takes a snapshot and
// copies it out: no copy may write beyond the frame it says. The Y87REDE
// head's console answers as the head does (its identity, then "OK") once the
// input's replies are used up. The heads' camera data files are in place
// (FuzzCameraData.h), so the MT9F001 and NH32 initialisations are sent and
// the Y87REDE's access code is there. The simulated head makes each frame
// on the caller's thread: no thread is started and ended per input.
#include "drivers/j5/J5Products.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "platform/Sleep.h"
#include "tests/fuzz/FuzzCameraData.h"
#include "tests/fuzz/Fx3FuzzBench.h"
#include "tests/support/SimConsoleHead.h"

#include <vector>

namespace {

constexpr uint16_t kProducts[] = {0x3100, 0x3020, 0x3150, 0x31E0, 0x3310,
                                  0x32D0, 0x3042, 0x3180, 0x3200, 0x3090};
constexpr size_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xE7;
constexpr size_t kRepliesAt = 8;
constexpr int32_t kConsoleReplies = 16;

CFakeClock* g_Clock = nullptr;

void AdvanceClock(uint32_t ms)
{
    g_Clock->Advance(ms);
}

uint32_t U32(const uint8_t* data, size_t size, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i)
        value |= uint32_t(data[at + i]) << (8 * i);
    return value;
}

uint8_t Byte(const uint8_t* data, size_t size, size_t at)
{
    return at < size ? data[at] : 0;
}

void SetFault(zmtest::CSimFx3Device& device, uint8_t selector)
{
    static const uint8_t endpoints[4] = {0x00, 0x01, 0x81, 0x83};
    const int32_t fault = selector % 7;  // SIMFX3_NONE .. SIMFX3_UNPLUG
    if (fault == zmtest::SIMFX3_HOLD || fault == zmtest::SIMFX3_STUCK)
        return;  // nobody would release or cancel it
    device.SetFault(endpoints[(selector >> 3) & 3], fault, 1, selector >> 5);
}

// The chip on the product's bus: the Y87REDE head's console, or a sensor
// chip with 16-bit register numbers and values of 2 bytes when bit 6 of
// `options` is set, else 1.
std::shared_ptr<zmtest::CSimI2cDevice> BusChip(const J5PRODUCT& product, uint8_t options)
{
    if (product.sensorClass != SENSOR_Y87REDE)
        return std::make_shared<zmtest::CSimSensorChip>(2, options & 0x40 ? 2 : 1);
    auto head = std::make_shared<zmtest::CSimConsoleHead>();
    head->Answer(zmtest::CSimConsoleHead::Reply("RADUVA-Y87REDE-CL\r\n"));
    for (int32_t i = 0; i < kConsoleReplies; ++i)
        head->Answer(zmtest::CSimConsoleHead::Reply("OK\r\n"));
    return head;
}

bool GuardIntact(const std::vector<uint8_t>& buffer, size_t from)
{
    for (size_t i = from; i < buffer.size(); ++i) {
        if (buffer[i] != kGuardByte)
            return false;
    }
    return true;
}

// The frame copied out into a buffer of exactly its size, with a guard behind.
void CopyOut(CRadUvaU3J5Base& camera)
{
    const size_t frame = size_t(camera.GetFrameBytes());
    std::vector<uint8_t> buffer(frame + kGuard, kGuardByte);
    camera.SnapShotToBuffer(buffer.data(), 0, 0, 0, 1);
    FuzzCheck(GuardIntact(buffer, frame));
    camera.GetImage(buffer.data(), frame, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 0);
    uint64_t timestamp = 0;
    int32_t number = 0;
    camera.GetFrameWithInfo(buffer.data(), &timestamp, &number, 1);
    camera.GetLatestFrame(buffer.data(), 0, 0, 0, 0);
    FuzzCheck(GuardIntact(buffer, frame));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseEveryCameraData();
    static CFx3FuzzTable table;
    static CFakeClock clock;
    g_Clock = &clock;
    SetSleepFunction(AdvanceClock);
    table.Write("", 0);
    const uint16_t productId = kProducts[Byte(data, size, 0) % std::size(kProducts)];
    {
        zmtest::CSimUsbBackend usb(clock);
        auto device = usb.Add(productId, "J5");
        device->Frames().SetFramesAtOnce(true);  // no producer thread per input
        device->SetTranscribing(false);
        device->ActAsHead(Byte(data, size, 0) >> 4);
        if (const J5PRODUCT* product = FindJ5Product(productId))
            device->AddI2cDevice(product->busAddress, BusChip(*product, Byte(data, size, 6)));
        const uint32_t payload = U32(data, size, 2);
        device->SetPayloadBytes(payload == 0 ? -1 : int64_t(payload % (1 << 22)));
        for (size_t at = kRepliesAt; at < size;) {
            const size_t length = data[at++];
            device->QueueControlReply(std::vector<uint8_t>(data + at, data + std::min(size, at + length)));
            at += length;
        }
        CRadUvaU3J5Base camera;
        camera.CreateDevice(nullptr);
        camera.GetDeviceCount(productId);
        camera.SetProductId(productId);
        SetFault(*device, Byte(data, size, 1));
        camera.SelectAndOpen(0);  // a sensor whose set-up failed stays, as after a real open
        if (camera.Sensor()) {
            camera.Sensor()->m_Geometry.m_RoiWidth = 8 * (Byte(data, size, 6) % 64 + 1);
            camera.Sensor()->m_Geometry.m_RoiHeight = 8 * (Byte(data, size, 7) % 64 + 1);
            camera.AllocateBuffers();
            camera.SnapShot();
            CopyOut(camera);
        }
        camera.Close();
    }
    SetSleepFunction(nullptr);
    return 0;
}
