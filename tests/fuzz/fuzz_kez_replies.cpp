// The KEZ-board cameras against a simulated camera whose registers the
// input sets: byte 0 picks the model (kinds 75-80, 84, 83 on its newer
// board, 91, 92, then the CCD and timing-programme kinds 7, 8, 11, 12,
// 85-90, 93-95), bytes 1-24 are the
// power-on values of the registers the models read back (chip version,
// mode, window, mirror, trigger and FPGA registers), then each 4-byte record
// is an operation, two arguments and a fault (pipe, kind, after how many
// transfers) set before it: Open, SetROI, exposure, gain and colour gain,
// clock, trigger, mirrors, 8/16 bits, register values changed under the
// camera's feet, unplug and replug. Whatever the replies, nothing may crash
// or overrun, every operation ends within its pauses and time-outs, an
// accepted window leaves a transfer geometry that the frame-size copy
// announces, and a window outside the model's table is refused without a
// transfer. On the kind-83 board bytes 1 and 2 also choose the sensor's
// revision registers, byte 3 the auxiliary device's lock bit per read and
// byte 4 the frame requests whose frame it reports faulty. The infrared
// kinds 3-6, 17 and 22 come last; one more operation sets the Q75's
// temperature word, a register of its firmware record, a byte of the
// Y26ZELT's tagged memory and the cooler registers from its arguments, then
// reads the temperature, the record and the cooler: a failed read never
// gives a value, a record is all or nothing, the cooler level stays in the
// panels' range. Every model's camera data file is in place
// (FuzzCameraData.h): the sequencers, start-up lists and timing programmes
// are sent.
#include "drivers/kez/KezCcdModelTable.h"
#include "drivers/kez/KezCcdModels.h"
#include "drivers/kez/KezInfraredModel.h"
#include "drivers/kez/RadUvaHN78KEZSdk.h"
#include "drivers/kez/RadUvaKP59KEZSdk.h"
#include "drivers/kez/RadUvaNP47KEZSdk.h"
#include "drivers/kez/RadUvaPK74ZELTTECSdk.h"
#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"
#include "drivers/kez/RadUvaQH32KEZSdk.h"
#include "drivers/kez/RadUvaQK24KEZSdk.h"
#include "drivers/kez/RadUvaQN93KEZSdk.h"
#include "drivers/kez/RadUvaRP78KEZSdk.h"
#include "drivers/kez/RadUvaY26ZELTSdk.h"
#include "drivers/kez/RadUvaY42REDESdk.h"
#include "drivers/kez/RadUvaYH26KEZSdk.h"
#include "drivers/kez/RadUvaYH48KEZSdk.h"
#include "drivers/kez/RadUvaYN47KEZSdk.h"
#include "tests/fuzz/FuzzCameraData.h"
#include "tests/fuzz/Fx3FuzzBench.h"
#include "tests/support/SimKezCcdProfiles.h"
#include "tests/support/SimKezProfiles.h"
#include "tests/support/SimQN93Board.h"

#include <cmath>
#include <memory>

namespace {

using zmtest::CSimUsb2Device;

constexpr int32_t kKinds[] = {75, 76, 77, 78, 79, 80, 84, 83, 91, 92, 7, 8, 11, 12, 85,
                               86, 87, 88, 89, 90, 93, 94, 95, 3,  4,  5,  6,  17, 22};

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
    case 83:
        return std::make_unique<CRadUvaQN93KEZSdk>();
    case 91:
        return std::make_unique<CRadUvaRP78KEZSdk>();
    case 92:
        return std::make_unique<CRadUvaYN47KEZSdk>();
    case 3:
        return std::make_unique<CRadUvaY26ZELTSdk>();
    case 4:
        return std::make_unique<CRadUvaY42ZELTSdk>();
    case 5:
        return std::make_unique<CRadUvaPK74ZELTSdk>();
    case 6:
        return std::make_unique<CRadUvaY42REDESdk>();
    case 17:
        return std::make_unique<CRadUvaPK74ZELTTECSdk>();
    case 22:
        return std::make_unique<CRadUvaQ75SWIRKEZSdk>();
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
    bool (*accepted)(CZCMSdkLibKEZ& camera, int32_t kind, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mode);
};

bool Inside(int32_t x, int32_t y, int32_t w, int32_t h, int32_t width, int32_t height, int32_t minLines)
{
    return x >= 0 && y >= 0 && w >= 4 && h >= minLines && x + w <= width && y + h <= height;
}

// The table's models by their row (kind 83 only once its revision is known),
// the windowed-readout models by their own limits, the CCD models by theirs,
// the timing-programme models by their sensor.
WINDOWRULE WindowRule(int32_t kind, CZCMSdkLibKEZ& camera)
{
    if (const KEZMODEL* model = FindKezModel(kind)) {
        return {model->fullWidth, model->fullHeight,
                [](CZCMSdkLibKEZ& c, int32_t k, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                    auto* qn93 = dynamic_cast<CRadUvaQN93KEZSdk*>(&c);
                    if (qn93 && qn93->SensorRevision() == CRadUvaQN93KEZSdk::kRevisionUnknown)
                        return false;
                    return KezWindowAccepted(KezModel(k), x, y, w, h, m);
                }};
    }
    if (auto* windowed = dynamic_cast<CRadUvaRP78KEZSdk*>(&camera)) {
        return {windowed->Row().fullWidth, windowed->Row().fullHeight,
                [](CZCMSdkLibKEZ& c, int32_t, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                    const KEZWINDOWEDMODEL& row = dynamic_cast<CRadUvaRP78KEZSdk&>(c).Row();
                    return m >= 0 && m <= 1 && Inside(x, y, w, h, row.fullWidth, row.fullHeight, 3);
                }};
    }
    if (auto* infrared = dynamic_cast<CKezInfraredModel*>(&camera)) {
        return {infrared->Row().fullWidth, infrared->Row().fullHeight,
                [](CZCMSdkLibKEZ& c, int32_t, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                    const KEZINFRAREDMODEL& row = dynamic_cast<CKezInfraredModel&>(c).Row();
                    const bool mode = (m >= 0 && m <= 3) || m == 17 || m == 18;
                    return mode && Inside(x, y, w, h, row.fullWidth, row.fullHeight, 3);
                }};
    }
    if (kind == 22) {
        return {640, 512, [](CZCMSdkLibKEZ&, int32_t, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                    return m >= 0 && m <= 1 && w >= 8 && Inside(x, y, w, h, 640, 512, 8);
                }};
    }
    if (const KEZCCDMODEL* model = FindKezCcdModel(kind)) {
        return {model->limitWidth, model->limitHeight,
                [](CZCMSdkLibKEZ&, int32_t k, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                    const KEZCCDMODEL& ccd = KezCcdModel(k);
                    const bool mode = ccd.window == KEZCCDWINDOW::Sensor ? m == 0 : m >= 0 && m <= 3;
                    return mode && Inside(x, y, w, h, ccd.limitWidth, ccd.limitHeight, 3);
                }};
    }
    const bool rh24 = kind == 7 || kind == 11;
    return {rh24 ? 1292 : 1280, rh24 ? 1040 : 720,
            [](CZCMSdkLibKEZ&, int32_t k, int32_t x, int32_t y, int32_t w, int32_t h, int32_t m) {
                const bool rh24 = k == 7 || k == 11;
                const bool mode = (m >= 0 && m <= 3) || m == 17 || m == 18;
                return mode && Inside(x, y, w, h, rh24 ? 1292 : 1280, rh24 ? 1040 : 720, 1);
            }};
}

void CheckWindow(int32_t kind, CZCMSdkLibKEZ& camera, CSimUsb2Device& device, uint8_t a, uint8_t b)
{
    const WINDOWRULE rule = WindowRule(kind, camera);
    const int32_t x = a * 8 - 16, y = b * 4 - 8;
    const int32_t width = (a * 37 + b) % (rule.width + 8), height = (a ^ b) * 9 % (rule.height + 8);
    const int32_t mode = b % 22;
    const uint64_t before = device.Transfers();
    const bool taken = rule.accepted(camera, kind, x, y, width, height, mode);
    const int32_t answer = camera.SetROI(x, y, width, height, mode);
    FuzzCheck(answer == 0 || answer == 1);
    if (!taken)
        FuzzCheck(answer == 1 && device.Transfers() == before);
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
    else if (kind == 22)
        camera.SetExtTrigger(a & 1, 1, 1, 0);
    else if (FindKezModel(kind) || dynamic_cast<CRadUvaRP78KEZSdk*>(&camera))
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

// The infrared readings with registers from the input.
void ReadInfrared(CZCMSdkLibKEZ& camera, const zmtest::SIMKEZCAMERA& sim, uint8_t a, uint8_t b)
{
    {
        std::lock_guard<std::mutex> guard(sim.device->Lock());
        if (sim.behaviour)
            sim.behaviour->SetTemperatureWord(uint16_t(a << 8 | b));
        sim.device->m_Control[16 + a % 6] = b;
        sim.device->m_Board[CKezInfraredModel::kTagAddress + a % 0x18] = b;
        sim.device->m_Fpga[25 + a % 3] = b;
    }
    double celsius = 1000.0;
    const int32_t read = camera.GetSensorTemperature(&celsius);
    FuzzCheck(read ? celsius >= -256.0 && celsius < 256.0 : celsius == 1000.0);
    uint16_t version = 0, year = 0;
    uint8_t month = 0, day = 0;
    FuzzCheck(camera.GetDeviceInfo(&version, &year, &month, &day) == (version != 0 ? 1 : 0));
    const int32_t mv = camera.GetPertierMonitor();
    FuzzCheck(mv >= -1 && mv <= 3299);
    camera.SetPertierVoltage(int32_t(a) * 3 - 100);
    if (auto* infrared = dynamic_cast<CKezInfraredModel*>(&camera))
        FuzzCheck(camera.GetPertierVoltage() <= infrared->Row().peltierMax);
    camera.SetExposureSeconds(a == 0xFF ? std::nan("") : b / 100.0);
    camera.SetExposureUnits(int32_t(a) * 100 - b);
}

void Run(int32_t kind, CZCMSdkLibKEZ& camera, const zmtest::SIMKEZCAMERA& sim, uint8_t op, uint8_t a, uint8_t b)
{
    CSimUsb2Device& device = *sim.device;
    int32_t mode = 0;
    switch (op % 11) {
    case 0: {
        const int32_t result = camera.Open(a % 3);
        const bool revisionUnknown = result == 1 && dynamic_cast<CRadUvaQN93KEZSdk*>(&camera);
        FuzzCheck(result == 0 || result == USB2_ERR_FRAME || revisionUnknown);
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
        camera.ApplyPixelClockMode();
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
    case 10:
        ReadInfrared(camera, sim, a, b);
        break;
    default:
        if (a & 1)
            device.Unplug();
        else
            device.Replug();
        break;
    }
}

// The kind-83 board with the revision, lock bits and faulty frames of the
// input's first bytes.
zmtest::SIMKEZCAMERA Kind83Board(zmtest::CSimUsbBackend& usb, zmtest::SIMKEZPROFILE profile, const uint8_t* data,
                                 size_t size)
{
    auto byte = [&](size_t i) -> uint8_t { return i < size ? data[i] : 0; };
    profile.sensor[0] = byte(1) & 0x80 ? profile.sensor[0] : 0x2E00u | (byte(1) & 1);
    profile.sensor[2] = byte(2) & 0x80 ? profile.sensor[2] : 0x3006u;
    const zmtest::SIMKEZCAMERA sim = zmtest::AddSimQN93Camera(usb, profile.sensor[0], profile.sensor[2]);
    {
        std::lock_guard<std::mutex> guard(sim.device->Lock());
        sim.device->m_Sensor.insert(profile.sensor.begin(), profile.sensor.end());
        sim.device->m_Fpga.clear();
        sim.device->m_Fpga.insert(profile.fpga.begin(), profile.fpga.end());
        zmtest::CSimQN93Behaviour& board = zmtest::QN93Board(sim);
        const uint8_t lock = byte(3), faults = byte(4);
        board.m_Locked = [lock](int32_t read) { return (lock >> (read % 8) & 1) != 0; };
        for (uint32_t request = 0; request < 8; ++request) {
            if (faults >> request & 1)
                board.m_FaultRequests.insert(request + 1);
        }
    }
    return sim;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseEveryCameraData();
    static CFakeClock clock;
    zmtest::CSimUsb2Device::SetYieldOnSubmit(false);  // one thread: nobody to let run first
    if (size < 1)
        return 0;
    zmtest::CSimUsbBackend usb(clock);
    const int32_t kind = kKinds[data[0] % std::size(kKinds)];
    zmtest::SIMKEZPROFILE profile = zmtest::SimKezProfile(kind);
    if (profile.kind == 0)
        profile = zmtest::SimKezCcdProfile(kind);
    for (size_t i = 0; i < std::size(kReadBack) && 1 + i < size; ++i)
        profile.sensor[kReadBack[i]] = uint32_t(data[1 + i]) * 0x0101;
    for (size_t i = 0; i < std::size(kFpgaReadBack) && 21 + i < size; ++i)
        profile.fpga[kFpgaReadBack[i]] = data[21 + i];
    const zmtest::SIMKEZCAMERA sim = kind == 83 ? Kind83Board(usb, profile, data, size)
                                                : zmtest::AddSimKezCamera(usb, profile);
    std::unique_ptr<CZCMSdkLibKEZ> camera = Make(kind);
    // Only the count of transfers is looked at: an open sends thousands.
    sim.device->SetTranscribing(false);
    for (size_t at = 25; at + 4 <= size; at += 4) {
        SetFault(*sim.device, data[at + 3]);
        const uint32_t start = clock.Now();
        Run(kind, *camera, sim, data[at], data[at + 1], data[at + 2]);
        FuzzCheck(clock.Now() - start <= kLongestOperationMs);
    }
    return 0;
}
