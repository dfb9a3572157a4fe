// The Y87REDE console against a head whose characters come from the input
// (FuzzSensorController.h): byte 0 is the caller's buffer size, byte 1 the
// resend limit, the rest answers the bus, so that every character read is
// one I2C address write and one read. A line read is at most 256 bytes, only
// the caller's size is written, and an exchange ends on the test clock with
// 0 or 1. The head's access code is in its camera data file
// (FuzzCameraData.h), so the debug mode's handshake goes as far as the
// input lets it.
#include "drivers/j5/sensors/SensorY87REDE.h"
#include "tests/fuzz/FuzzCameraData.h"
#include "tests/fuzz/FuzzSensorController.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <cstring>

namespace {

constexpr uint8_t kGuard = 0xE7;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseEveryCameraData();
    if (size < 2)
        return 0;
    CFuzzClock clock;
    CFuzzController controller(data + 2, size - 2);
    CSensorY87REDE sensor(&controller, 0x48);
    const int32_t bufferSize = data[0];
    uint8_t buffer[256 + 32];
    std::memset(buffer, kGuard, sizeof buffer);
    const int32_t length = sensor.ReadSerialConsole(reinterpret_cast<char*>(buffer), bufferSize);
    FuzzCheck(length >= 0 && length <= 256);
    for (size_t i = size_t(bufferSize); i < sizeof buffer; ++i)
        FuzzCheck(buffer[i] == kGuard);
    const int32_t answer = sensor.SendConsoleCommand(data[1] % 12, "x -c\r\n", 7, nullptr, 0);
    FuzzCheck(answer == 0 || answer == 1);
    const int32_t written = sensor.WriteFpgaViaConsole(0x13C, 0x02);
    FuzzCheck(written == 0 || written == 1);
    return 0;
}
