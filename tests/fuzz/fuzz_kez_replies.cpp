// The KEZ-board cameras against a simulated camera whose registers the
// input sets: byte 0 picks the model (kinds 75-80, 84, then the CCD and
// timing-programme kinds 7, 8, 11, 12, 85-90, 93-95), bytes 1-24 are the
// power-on values of the registers the models read back (chip version,
// mode, window, mirror, trigger and FPGA registers), then each 4-byte record
// is an operation, two arguments and a fault (pipe, kind, after how many
// transfers) set before it: Open, SetROI, exposure, gain and colour gain,
// clock, trigger, mirrors, 8/16 bits, register values changed under the
// camera's feet, unplug and replug. Whatever the replies, nothing may crash
// or overrun, every operation ends within its pauses and time-outs, an
// accepted window leaves a transfer geometry that the frame-size copy
// announces, and a window outside the model's table is refused without a
// transfer.
#include "drivers/direct/KezCcdModelTable.h"
#include "drivers/direct/KezCcdModels.h"
#include "drivers/direct/RadUvaHN78KEZSdk.h"
#include "drivers/direct/RadUvaKP59KEZSdk.h"
#include "drivers/direct/RadUvaNP47KEZSdk.h"
#include "drivers/direct/RadUvaQH32KEZSdk.h"
#include "drivers/direct/RadUvaQK24KEZSdk.h"
#include "drivers/direct/RadUvaYH26KEZSdk.h"
#include "drivers/direct/RadUvaYH48KEZSdk.h"
#include "tests/fuzz/Fx3FuzzBench.h"
#include "tests/support/SimKezCcdProfiles.h"
#include "tests/support/SimKezProfiles.h"

#include <memory>

namespace {

using zmtest::CSimUsb2Device;

constexpr int32_t kKinds[] = {75, 76, 77, 78, 79, 80, 84, 7, 8, 11, 12, 85, 86, 87, 88, 89, 90, 93, 94, 95};

// The CCD and timing-programme classes by kind, with their variant flag.
struct CCDCLASS {
    int32_t kind;
    const char* className;
    int32_t variant;
};
constexpr CCDCLASS kCcdClasses[] = {
    {7, "CRadUvaRH24KEZSdk", 0},  {8, "CRadUvaRH43KEZSdk", 0},  {11, "CRadUvaRH24KEZSdk", 1},
    {12, "CRadUvaRH43KEZSdk", 1}, {85, "CRadUvaYH62KEZSdk", 0}, {86, "CRadUvaY29UVKEZSdk", 0},
    {87, "CRadUvaNH94KEZSdk", 0}, {88, "CRadUvaQK43KEZSdk", 0}, {89, "CRadUvaQN76KEZSdk", 0},
    {90, "CRadUvaRH47KEZSdk", 0}, {93, "CRadUvaHN63KEZSdk", 0}, {94, "CRadUvaNP36KEZSdk", 0},
    {95, "CRadUvaHN79KEZSdk", 0},
};
// The longest operation: the YH48 trigger's four verified writes of a
// second each, or an Open with its pauses, plus a fault's time-out.
constexpr uint32_t kLongestOperationMs = 4 * 1000 + 4 * 2200 + 2 * (USB2_DEFAULT_TIMEOUT_MS + 1000);
constexpr uint16_t kReadBack[] = {0, 13, 30, 32, 34, 35, 53, 11, 1, 175, 71, 7,
                                  0x3040, 0x3032, 0x301A, 0x30D4, 0x3064, 0x30B0, 0x302, 0x306E};
constexpr uint16_t kFpgaReadBack[] = {15, 137, 138, 29};

std::unique_ptr<CZCMSdkLibKEZ> Make(int32_t kind)
{
    for (const CCDCLASS& row : kCcdClasses) {
        if (row.kind == kind) {
            std::unique_ptr<CZCMSdkLib> made = MakeKezCcdModel(row.className, row.variant);
            return std::unique_ptr<CZCMSdkLibKEZ>(static_cast<CZCMSdkLibKEZ*>(made.release()));
        }
    }
    switch (kind) {
    case 75:
        return std::make_unique<CRadUvaYH48KEZSdk>();
    case 76:
        return std::make_unique<CRadUvaHN78KEZSdk>();
    case 77:
        return std::make_unique<CRadUvaKP59KEZSdk>();
    case 78:
        return std::make_unique<CRadUvaQK24KEZSdk>();
    case 79:
        return std::make_unique<CRadUvaNP47KEZSdk>();
    case 80:
        return std::make_unique<CRadUvaQH32KEZSdk>();
    default:
        return std::make_unique<CRadUvaYH26KEZSdk>();
    }
}

void SetFault(CSimUsb2Device& device, uint8_t selector)
{
    const uint32_t pipe = selector & 3;
    if (pipe < 3)
        device.SetFault(pipe, (selector >> 2) % 7, 1, selector >> 5);
}

// The largest window of the kind and whether it takes the window.
struct WINDOWRULE {
    int32_t width, height;
    bool (*accepted)(int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mode);
};

bool Inside(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width, int32_t height, int32_t minLines)
{
    return x >= 0 && y >= 0 && w >= 4 && h >= minLines && x + w <= width && y + h <= height;
}

WINDOWRULE WindowRule(int32_t kind)
{
    if (const KEZMODEL* model = FindKezModel(kind)) {
        return {model->fullWidth, model->fullHeight, [](int32_t k, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                    return KezWindowAccepted(KezModel(k), x, y, w, h, m);
                }};
    }
    if (const KEZCCDMODEL* model = FindKezCcdModel(kind)) {
        return {model->limitWidth, model->limitHeight, [](int32_t k, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                    const KEZCCDMODEL& ccd = KezCcdModel(k);
                    const bool mode = ccd.window == KEZCCDWINDOW::Sensor ? m == 0 : m >= 0 && m <= 3;
                    return mode && Inside(x, y, w, h, ccd.limitWidth, ccd.limitHeight, 3);
                }};
    }
    const bool rh24 = kind == 7 || kind == 11;
    return {rh24 ? 1292 : 1280, rh24 ? 1040 : 720, [](int32_t k, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                const bool rh24 = k == 7 || k == 11;
                const bool mode = (m >= 0 && m <= 3) || m == 17 || m == 18;
                return mode && Inside(x, y, w, h, rh24 ? 1292 : 1280, rh24 ? 1040 : 720, 1);
            }};
}

void CheckWindow(int32_t kind, CZCMSdkLibKEZ& camera, CSimUsb2Device& device, uint8_t a, uint8_t b)
{
    const WINDOWRULE rule = WindowRule(kind);
    const int32_t x = a * 8 - 16, y = b * 4 - 8;
    const int32_t width = (a * 37 + b) % (rule.width + 8), height = (a ^ b) * 9 % (rule.height + 8);
    const int32_t mode = b % 22;
    const size_t before = device.Transcript().size();
    const int32_t answer = camera.SetROI(x, y, width, height, mode);
    FuzzCheck(answer == 0 || answer == 1);
    if (!rule.accepted(kind, x, y, width, height, mode))
        FuzzCheck(answer == 1 && device.Transcript().size() == before);
    const KEZCCDMODEL* ccd = FindKezCcdModel(kind);
    const uint32_t announced = ccd && ccd->sizeIsPixelCount ? uint32_t(camera.m_RawPixels) : camera.m_TransferSize;
    if (answer == 0)
        FuzzCheck(camera.m_ActiveWidth >= 1 && camera.m_TransferSize > 0 && camera.FrameSizeCopy() == announced);
}

// Each class's own trigger form.
void Trigger(int32_t kind, CZCMSdkLibKEZ& camera, uint8_t a, uint8_t b)
{
    if (FindKezCcdModel(kind))
        camera.SetExtTrigger(a & 1);
    else if (FindKezModel(kind))
        camera.SetExtTrigger(a & 1, b & 1);
    else
        camera.SetExtTrigger(a & 1, 0);
}

void Corrupt(CSimUsb2Device& device, uint8_t a, uint8_t b)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    device.m_Sensor[kReadBack[a % std::size(kReadBack)]] = uint32_t(a) << 8 | b;
    device.m_Fpga[kFpgaReadBack[b % std::size(kFpgaReadBack)]] = a;
}

void Run(int32_t kind, CZCMSdkLibKEZ& camera, CSimUsb2Device& device, uint8_t op, uint8_t a, uint8_t b)
{
    int32_t mode = 0;
    switch (op % 10) {
    case 0: {
        const int32_t result = camera.Open(a % 3);
        FuzzCheck(result == 0 || result == USB2_ERR_FRAME);
        break;
    }
    case 1:
        CheckWindow(kind, camera, device, a, b);
        break;
    case 2:
        camera.SetExposureTime(uint32_t(a) << 8 | b);
        camera.GetExposureTime();
        break;
    case 3:
        camera.SetGlobalGain(a);
        camera.GetGlobalGain();
        camera.GetColorGain(43);
        camera.GetColorGain(0x3056);
        break;
    case 4:
        camera.SetPixelClockMode(a % 4);
        camera.GetPixelClockMode(&mode);
        FuzzCheck(mode >= 0 && mode <= 255);
        break;
    case 5:
        Trigger(kind, camera, a, b);
        break;
    case 6:
        camera.SetMirrorH(a & 1);
        camera.SetMirrorV(b & 1);
        break;
    case 7:
        Corrupt(device, a, b);
        break;
    case 8:
        FuzzCheck(camera.SetTransfer16Bit(a & 1) == 1);
        break;
    default:
        if (a & 1)
            device.Unplug();
        else
            device.Replug();
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CFakeClock clock;
    if (size < 1)
        return 0;
    zmtest::CSimUsbBackend usb(clock);
    const int32_t kind = kKinds[data[0] % std::size(kKinds)];
    zmtest::SIMKEZPROFILE profile = FindKezModel(kind) ? zmtest::SimKezProfile(kind) : zmtest::SimKezCcdProfile(kind);
    for (size_t i = 0; i < std::size(kReadBack) && 1 + i < size; ++i)
        profile.sensor[kReadBack[i]] = uint32_t(data[1 + i]) * 0x0101;
    for (size_t i = 0; i < std::size(kFpgaReadBack) && 21 + i < size; ++i)
        profile.fpga[kFpgaReadBack[i]] = data[21 + i];
    const zmtest::SIMKEZCAMERA sim = zmtest::AddSimKezCamera(usb, profile);
    std::unique_ptr<CZCMSdkLibKEZ> camera = Make(kind);
    for (size_t at = 25; at + 4 <= size; at += 4) {
        SetFault(*sim.device, data[at + 3]);
        const uint32_t start = clock.Now();
        Run(kind, *camera, *sim.device, data[at], data[at + 1], data[at + 2]);
        FuzzCheck(clock.Now() - start <= kLongestOperationMs);
    }
    return 0;
}
