// Writes one seed of fuzz_diskcamera that takes a chosen camera model down
// its paths: it runs the fuzz target with disks that answer as a camera
// does (the identification sector, a register file with the chip version
// at register 0 and the read-backs given, frames) and records the input
// bytes that make the target's own disks answer the same. The capture
// threads make the order of transfers vary a little from run to run, so a
// replay may leave the recorded path late in a run. Not part of the build:
//   g++ -std=c++20 -O1 -I. tests/fuzz/RecordDiskCameraSeeds.cpp build/drivers/disk/libzm_disk.a \
//     build/media/libzm_media.a build/imaging/libzm_imaging.a build/platform/libzm_platform.a \
//     $(pkg-config --libs libusb-1.0 libudev gstreamer-1.0 gstreamer-app-1.0 gstreamer-video-1.0 Qt6Core Qt6Gui) \
//     -lpthread -o /tmp/record
//   /tmp/record <seed> <model> <16-bit forms 0/1> <chip> <read-backs differ 0/1> <frames> <first byte>
//               [register=value...]     (LAYOUT=<first byte of the seed>, default 4)
// model: 0 QP32, 1 QH28, 2 QH32, 3 RK64, 4 PN35, 5 NH47, 6 NH97 (the seed's size modulo 7).
// frames: the model's frames before its disk is gone; first byte >= 0: the
// model's first image read carries it and the input ends there.
// MakeDiskCameraSeeds.py lists the seeds recorded so.
#include "drivers/disk/DiskCameraLink.h"
#include "platform/BlockDevice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

class CInput;

struct POLICY {
    bool registers16 = true;
    uint16_t chip = 0;
    bool differ = false;
    std::map<uint16_t, uint16_t> values;
    int32_t modelFrames = 0;
    int32_t firstByte = -1;
};

constexpr int32_t kBaseFrames = 2;

// What was recorded and the camera's state, for every disk of the run.
struct RECORDING {
    std::mutex lock;
    POLICY policy;
    std::vector<uint8_t> bytes;
    bool ended = false;  // the input ends here: reads fail, writes pass
    bool modelRun = false;
    int32_t frames = 0;
    std::map<uint16_t, uint16_t> reg16;
    std::map<uint16_t, uint8_t> reg8;
    uint16_t pending = 0, read8 = 0, read16 = 0;
};
RECORDING g_Rec;

void ModelRunBegins()
{
    std::lock_guard<std::mutex> lock(g_Rec.lock);
    g_Rec.modelRun = true;
    g_Rec.frames = 0;
    g_Rec.reg16 = {{0, g_Rec.policy.chip}};
    g_Rec.reg8.clear();
    for (const auto& [address, value] : g_Rec.policy.values) {
        g_Rec.reg16[address] = value;
        g_Rec.reg8[address] = uint8_t(value);
    }
}

class CRecordDisk : public IBlockDevice {
public:
    CRecordDisk(CInput&, bool, uint16_t code) : m_Code(code) {}

    BLOCKIO Read(uint64_t offset, void* buffer, size_t bytes) override
    {
        std::lock_guard<std::mutex> lock(g_Rec.lock);
        if (g_Rec.ended)
            return BLOCKIO::Failed;
        auto* out = static_cast<uint8_t*>(buffer);
        if (offset == USB3DISK_STATUS_OFFSET)
            return Status(out, bytes);
        const POLICY& policy = g_Rec.policy;
        if (g_Rec.modelRun && policy.firstByte >= 0) {
            g_Rec.bytes.insert(g_Rec.bytes.end(), {7, uint8_t(policy.firstByte)});
            g_Rec.ended = true;
            std::memset(out, 0xFF, bytes);
            out[0] = uint8_t(policy.firstByte);
            return BLOCKIO::Done;
        }
        if (g_Rec.modelRun && g_Rec.frames >= policy.modelFrames) {
            g_Rec.bytes.push_back(1);
            return BLOCKIO::Gone;
        }
        g_Rec.bytes.push_back(7);
        for (size_t i = 0; i < bytes; ++i)
            out[i] = uint8_t((size_t(g_Rec.frames) * 3 + i) % 253);
        g_Rec.bytes.insert(g_Rec.bytes.end(), out, out + bytes);
        ++g_Rec.frames;
        return BLOCKIO::Done;
    }

    BLOCKIO Write(uint64_t, const void* buffer, size_t) override
    {
        std::lock_guard<std::mutex> lock(g_Rec.lock);
        if (g_Rec.ended)
            return BLOCKIO::Done;
        g_Rec.bytes.push_back(5);
        const auto* c = static_cast<const uint8_t*>(buffer);
        const uint16_t address = uint16_t(c[1] << 8 | c[2]);
        const bool forms16 = g_Rec.policy.registers16;
        if (c[0] == USB3DISK_CMD_WRITE && !forms16)
            g_Rec.reg8[address] = c[3];
        else if (c[0] == USB3DISK_CMD_READ && !forms16)
            g_Rec.read8 = address;
        else if (c[0] == USB3DISK_CMD_WRITE && c[1] == 0)
            g_Rec.pending = uint16_t(c[2] << 8 | c[3]);
        else if (c[0] == USB3DISK_CMD_WRITE && c[1] == 1)
            g_Rec.reg16[g_Rec.pending] = uint16_t(c[2] << 8 | c[3]);
        else if (c[0] == USB3DISK_CMD_READ && c[1] == 0)
            g_Rec.read16 = uint16_t(c[2] << 8 | c[3]);
        return BLOCKIO::Done;
    }

private:
    // The identification sector with the ready flag and the register read
    // last asked for: control 2 and the ready bit when the value is 0, else
    // the whole sector.
    BLOCKIO Status(uint8_t* out, size_t bytes)
    {
        const int32_t frames = g_Rec.modelRun ? g_Rec.policy.modelFrames : kBaseFrames;
        const uint8_t ready = g_Rec.frames < frames || (g_Rec.modelRun && g_Rec.policy.firstByte >= 0) ? 1 : 0;
        std::memset(out, 0, bytes);
        std::memcpy(out, USB3DISK_SIGNATURE, sizeof USB3DISK_SIGNATURE - 1);
        out[USB3DISK_MODEL_LOW] = uint8_t(m_Code);
        out[USB3DISK_MODEL_LOW + 1] = uint8_t(m_Code >> 8);
        out[USB3DISK_READY_FLAG] = ready;
        const uint16_t differ = g_Rec.policy.differ ? 1 : 0;
        const uint16_t word = uint16_t(g_Rec.reg16[g_Rec.read16] ^ differ);
        out[USB3DISK_REGISTER8] = uint8_t(g_Rec.reg8[g_Rec.read8] ^ differ);
        out[USB3DISK_REGISTER16] = uint8_t(word);
        out[USB3DISK_REGISTER16 + 1] = uint8_t(word >> 8);
        if (out[USB3DISK_REGISTER8] == 0 && word == 0) {
            g_Rec.bytes.insert(g_Rec.bytes.end(), {2, ready});
        } else {
            g_Rec.bytes.push_back(3);
            g_Rec.bytes.insert(g_Rec.bytes.end(), out, out + bytes);
        }
        return BLOCKIO::Done;
    }

    uint16_t m_Code;
};

}  // namespace

#define ZM_FUZZ_DISK CRecordDisk
#define ZM_FUZZ_MODEL_RUN_BEGINS() ModelRunBegins()
#define LLVMFuzzerTestOneInput RunFuzzTarget
#include "tests/fuzz/fuzz_diskcamera.cpp"

int main(int argc, char** argv)
{
    if (argc < 8) {
        std::fprintf(stderr, "usage: see the head of RecordDiskCameraSeeds.cpp\n");
        return 2;
    }
    const int model = std::atoi(argv[2]);
    POLICY& policy = g_Rec.policy;
    policy.registers16 = std::atoi(argv[3]) != 0;
    policy.chip = uint16_t(std::strtol(argv[4], nullptr, 0));
    policy.differ = std::atoi(argv[5]) != 0;
    policy.modelFrames = std::atoi(argv[6]);
    policy.firstByte = int32_t(std::strtol(argv[7], nullptr, 0));
    for (int i = 8; i < argc; ++i) {
        const std::string pair = argv[i];
        const size_t eq = pair.find('=');
        policy.values[uint16_t(std::strtol(pair.substr(0, eq).c_str(), nullptr, 0))] =
            uint16_t(std::strtol(pair.substr(eq + 1).c_str(), nullptr, 0));
    }
    const uint8_t layout = uint8_t(std::getenv("LAYOUT") ? std::atoi(std::getenv("LAYOUT")) : 4);
    std::vector<uint8_t> run(size_t(7 + model), 0);  // its size picks the model
    run[0] = layout;
    RunFuzzTarget(run.data(), run.size());
    std::vector<uint8_t> seed = {layout};
    seed.insert(seed.end(), g_Rec.bytes.begin(), g_Rec.bytes.end());
    if (!g_Rec.ended)
        seed.push_back(1);  // then the disk is gone
    while (seed.size() % 7 != size_t(model))
        seed.push_back(0);
    std::ofstream(argv[1], std::ios::binary).write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    std::printf("%s: %zu bytes\n", argv[1], seed.size());
    return 0;
}
