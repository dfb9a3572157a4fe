// Trigger and special modes of the KN58, KP73UV and IMX990-IMX993 heads
// against a controller whose answers come from the input
// (FuzzSensorController.h): byte 0 picks the head, byte 1 the operation,
// byte 2 its argument, the rest answers the bus. Every operation ends (each
// wait for the FPGA is bounded on the test clock) and answers in its range.
#include "tests/fuzz/FuzzSensorController.h"
#include "tests/fuzz/Fx3FuzzBench.h"

namespace {

constexpr SENSORCLASS kHeads[] = {SENSOR_KN58,   SENSOR_KP73UV, SENSOR_IMX990,
                                  SENSOR_IMX991, SENSOR_IMX992, SENSOR_IMX993};

bool IsAnswer(int32_t answer) { return answer == 0 || answer == 1; }

void Run(CSensorBase& s, uint8_t operation, uint8_t argument)
{
    const int32_t value = int32_t(argument & 7) - 1;  // -1 to 6
    int32_t out = 0;
    switch (operation % 14) {
    case 0: FuzzCheck(IsAnswer(s.SetExtTrigger(value))); break;
    case 1: FuzzCheck(IsAnswer(s.GetExtTrigger(&out))); break;
    case 2: FuzzCheck(IsAnswer(s.SetHdrMode(value))); break;
    case 3: {
        const int32_t hdr = s.GetHdrMode();
        FuzzCheck(hdr >= -1 && hdr <= 2);
        break;
    }
    case 4: FuzzCheck(IsAnswer(s.SetHdrModeEx(value))); break;
    case 5: FuzzCheck(IsAnswer(s.SetGlobalReset(value))); break;
    case 6:
        FuzzCheck(IsAnswer(s.GetGlobalReset(&out)));
        FuzzCheck(IsAnswer(out));
        break;
    case 7: FuzzCheck(IsAnswer(s.IssueReg24Command())); break;
    case 8: FuzzCheck(IsAnswer(s.IsSensorBoardResetRequired())); break;
    case 9: FuzzCheck(IsAnswer(s.RecoverSensorBoard())); break;
    case 10: FuzzCheck(IsAnswer(s.SoftReset())); break;
    case 11: {
        int32_t version = 0;
        uint16_t date = 0;
        uint8_t revision = 0;
        uint8_t sub = 0;
        FuzzCheck(IsAnswer(s.GetBoardInfo(&version, &date, &revision, &sub)));
        break;
    }
    case 12:
        s.SetTriggerOption(value);
        FuzzCheck(IsAnswer(s.SetExtTrigger(1)));
        FuzzCheck(IsAnswer(s.IsSoftTriggerAvailable()));
        break;
    default: s.ReadSensorBoardStatus(); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 3;
    if (size < kHeader)
        return 0;
    CFuzzClock clock;
    CFuzzController controller(data + kHeader, size - kHeader);
    auto sensor = CreateSensor(kHeads[data[0] % (sizeof kHeads / sizeof kHeads[0])], &controller, 0x48);
    if (data[0] & 0x80)
        sensor->m_TriggerMode = 1;
    Run(*sensor, data[1], data[2]);
    // A second operation with the state the first left.
    Run(*sensor, uint8_t(data[1] >> 4), uint8_t(data[2] >> 3));
    return 0;
}
