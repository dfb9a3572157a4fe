// The FX3 camera device against a bridge that answers from the input:
// byte 0 picks a fault (endpoint, kind, when), bytes 1-4 the payload length a
// status packet announces, bytes 5-8 the length of a tagged request, the
// next 32 bytes the serial number in the EEPROM, and the rest the replies of
// the vendor requests, each a length byte and that many bytes. No read may
// write outside its buffer or report what did not come.
#include "drivers/j5/ZorCy3Cam.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <algorithm>
#include <vector>

namespace {

constexpr size_t kCapacity = 1 << 20;
constexpr size_t kGuard = 4096;
constexpr uint8_t kGuardByte = 0xE7;

uint32_t U32(const uint8_t* data, size_t size, size_t at)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4 && at + i < size; ++i)
        value |= uint32_t(data[at + i]) << (8 * i);
    return value;
}

void SetFault(zmtest::CSimFx3Device& device, uint8_t selector)
{
    static const uint8_t endpoints[4] = {0x00, 0x01, 0x81, 0x83};
    const int32_t fault = selector % 7;  // SIMFX3_NONE .. SIMFX3_UNPLUG
    if (fault == zmtest::SIMFX3_HOLD)
        return;  // nobody would release it
    device.SetFault(endpoints[(selector >> 3) & 3], fault, 1, selector >> 5);
}

bool GuardIntact(const std::vector<uint8_t>& buffer)
{
    for (size_t i = kCapacity; i < buffer.size(); ++i) {
        if (buffer[i] != kGuardByte)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFx3FuzzTable table;
    static CFakeClock clock;
    table.Write("", 0);
    zmtest::CSimUsbBackend usb(clock);
    auto device = usb.Add(0x3100, "Y54ZELT");
    device->SetPayloadBytes(U32(data, size, 1) % (2 * kCapacity));
    for (size_t i = 0; i < 32 && 9 + i < size; ++i)
        device->m_Eeprom[0x1040 + i] = data[9 + i];
    for (size_t at = 41; at < size;) {
        const size_t length = data[at++];
        device->QueueControlReply(std::vector<uint8_t>(data + at, data + std::min(size, at + length)));
        at += length;
    }

    CZorCy3Cam camera;
    camera.EnumerateDevices();
    camera.SelectDevice(0);
    camera.AllocateTransferBuffer();
    if (size > 0)
        SetFault(*device, data[0]);

    uint8_t block[FX3_DEVICE_INFO_SIZE];
    char16_t serial[FX3_SERIAL_LENGTH];
    if (camera.GetSerialNumber(serial))
        FuzzCheck(serial[0] != 0 && serial[FX3_SERIAL_LENGTH - 1] == 0);
    camera.ReadDeviceInfo(block);
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint8_t u8 = 0;
    camera.ReadFpgaRegister16(&u16);
    camera.ReadVendorD1(0x8001, &u16);
    camera.ReadVendor3F(0x10, &u32);
    camera.ReadDeviceStatus(&u8);
    camera.ReadAuxDevice(3, &u8);

    // The receive buffer has the same size for every input: made once, and
    // all guard bytes again at the start of each.
    static std::vector<uint8_t> buffer(kCapacity + kGuard);
    std::fill(buffer.begin(), buffer.end(), kGuardByte);
    FX3FRAMEREQUEST request = {};
    request.ReceiveBuffer = buffer.data();
    request.BufferCapacity = uint32_t(kCapacity);
    request.AuxLength = U32(data, size, 5) % (2 * kCapacity);
    if (camera.ReadStatusPacket(&request)) {
        const uint32_t announced = U32(data, size, 1);
        std::memcpy(request.StatusPacket + 16, &announced, 4);
        if (camera.ReadImage(&request, 1000))
            FuzzCheck(announced <= kCapacity);
    }
    uint64_t count = U32(data, size, 5);
    if (camera.ReadImageRequest(&request, &count, 1000))
        FuzzCheck(count <= kCapacity && count % 16384 == 0);
    camera.ReadImageRequestLarge(0x1000, buffer.data(), uint32_t(kCapacity), U32(data, size, 5) % (2 * kCapacity));
    camera.ReadAuxPipe(&request);
    FuzzCheck(GuardIntact(buffer));
    camera.CloseDevice();
    return 0;
}
