// The disk-interface camera base on disks whose every read answers with the
// input: each read takes one control byte (0 failed, 1 gone, 2 a QP32
// identification sector, anything else the next input bytes), so the
// camera is found or not, streams, reads registers and fails anywhere. The
// first byte says how many disks are listed and which pass the text rule.
// Nothing may be written to a disk before it was opened exclusively and
// read as the camera, and no sector but the camera's three is touched.
// Then one of the CMOS models runs its window, mirror and gain setters and
// streams on the rest of the input, so that its chip version and the
// registers it reads back (0x3040, 0x301A, 0x3044, 32, 34, 35) are fuzzed,
// or a KAI model (rows of two outputs; the NH47's halves with arbitrary
// marks and tags) or the two-disk NH97 (frames with arbitrary first bytes)
// streams at its sizes.
#include "drivers/disk/DiskCameraModels.h"
#include "drivers/disk/RadUvaNH47USB3Sdk.h"
#include "drivers/disk/RadUvaNH97USB3Sdk.h"
#include "drivers/disk/RadUvaPN35USB3Sdk.h"
#include "drivers/disk/RadUvaQH28USB3Sdk.h"
#include "drivers/disk/RadUvaQH32USB3Sdk.h"
#include "drivers/disk/RadUvaQP32USB3Sdk.h"
#include "drivers/disk/RadUvaRK64USB3Sdk.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "platform/BlockDeviceList.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

// RecordDiskCameraSeeds.cpp answers through disks of its own (it names them
// here) and learns when the model's run begins.
#ifndef ZM_FUZZ_DISK
#define ZM_FUZZ_DISK CFuzzDisk
#define ZM_FUZZ_MODEL_RUN_BEGINS()
#endif

namespace {

constexpr uint16_t kCode = 0x0270;
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// The input, shared by every disk of one run.
class CInput {
public:
    CInput(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    int Next()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_At < m_Size ? m_Data[m_At++] : -1;
    }

private:
    std::mutex m_Lock;
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

class CFuzzDisk : public IBlockDevice {
public:
    CFuzzDisk(CInput& input, bool exclusive, uint16_t code) : m_Input(input), m_Exclusive(exclusive), m_Code(code) {}

    BLOCKIO Read(uint64_t offset, void* buffer, size_t bytes) override
    {
        Check(offset == USB3DISK_STATUS_OFFSET || offset == USB3DISK_IMAGE_OFFSET);
        Check(IsSectorAligned(offset, buffer, bytes));
        const int control = m_Input.Next();
        if (control < 0 || control == 0)
            return BLOCKIO::Failed;
        if (control == 1)
            return BLOCKIO::Gone;
        auto* out = static_cast<uint8_t*>(buffer);
        if (control == 2) {
            std::memset(out, 0, bytes);
            std::memcpy(out, USB3DISK_SIGNATURE, sizeof USB3DISK_SIGNATURE - 1);
            out[USB3DISK_MODEL_LOW] = uint8_t(m_Code);
            out[USB3DISK_MODEL_LOW + 1] = uint8_t(m_Code >> 8);
            out[USB3DISK_READY_FLAG] = uint8_t(m_Input.Next() & 1);
        } else {
            for (size_t i = 0; i < bytes; ++i)
                out[i] = uint8_t(m_Input.Next());
        }
        if (offset == USB3DISK_STATUS_OFFSET && IsDiskCameraSector(out, m_Code))
            m_Identified = true;
        return BLOCKIO::Done;
    }

    BLOCKIO Write(uint64_t offset, const void* buffer, size_t bytes) override
    {
        Check(m_Exclusive && m_Identified);
        Check(offset == USB3DISK_COMMAND_OFFSET && bytes == USB3DISK_SECTOR && IsSectorAligned(offset, buffer, bytes));
        const int control = m_Input.Next();
        return control == 0 ? BLOCKIO::Failed : control == 1 ? BLOCKIO::Gone : BLOCKIO::Done;
    }

private:
    CInput& m_Input;
    bool m_Exclusive;
    uint16_t m_Code;
    bool m_Identified = false;
};

class CFuzzLister : public CBlockDeviceLister {
public:
    CFuzzLister(CInput& input, int layout, const char* pattern = "QP32", uint16_t code = kCode)
        : m_Input(input), m_Code(code)
    {
        for (int i = 0; i < 1 + (layout & 3); ++i) {
            const bool camera = (layout >> (2 + i)) & 1;
            const std::string name = "sd" + std::string(1, char('b' + i));
            // The camera disks carry one serial number: a two-disk camera's pair.
            m_Disks.push_back({name, "/dev/" + name, camera ? "ZORVIK" : "Generic", camera ? "USB3.0_" + std::string(pattern) : "Disk",
                               "1.00", camera ? "C1" : std::to_string(i)});
        }
    }
    std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return m_Disks; }
    std::unique_ptr<IBlockDevice> OpenBlockDevice(const BLOCKDEVICE&, BLOCKACCESS access) const override
    {
        return std::make_unique<ZM_FUZZ_DISK>(m_Input, access == BLOCKACCESS::ReadWriteExclusive, m_Code);
    }

private:
    CInput& m_Input;
    uint16_t m_Code;
    std::vector<BLOCKDEVICE> m_Disks;
};

class CFuzzCamera : public CRadUvaUSB3Lib {
public:
    CFuzzCamera() { ConstructModel({35, "CFuzzCamera", "QP32", kCode, kWidth, kHeight}); }
    ~CFuzzCamera() override { CloseDevice(); }
};

void NoSleep(uint32_t) {}

struct FUZZMODEL {
    int32_t kind;
    std::function<std::unique_ptr<CRadUvaUSB3Lib>()> make;
    int32_t mode = 0;       // the binning the model streams at
    bool fullFrame = false; // its sensor's window rather than the small one
};

const FUZZMODEL kModels[] = {
    {35, [] { return std::make_unique<CRadUvaQP32USB3Sdk>(); }},
    {37, [] { return std::make_unique<CRadUvaQH28USB3Sdk>(); }},
    {34, [] { return std::make_unique<CRadUvaQH32USB3Sdk>(); }},
    {36, [] { return std::make_unique<CRadUvaRK64USB3Sdk>(); }},
    {43, [] { return std::make_unique<CRadUvaPN35USB3Sdk>(); }, 3, true},
    {48, [] { return std::make_unique<CRadUvaNH47USB3Sdk>(); }, 3, true},
    {33, [] { return std::make_unique<CRadUvaNH97USB3Sdk>(); }, 0, true},
};

// A model on a small window: its setters and a short stream.
void RunModel(CInput& input, int layout, const FUZZMODEL& model)
{
    const DISKCAMERAMODEL& row = *DiskCameraModelOf(model.kind);
    CFuzzLister lister(input, layout, row.pattern, row.modelCode);
    SetBlockDeviceLister(&lister);
    {
        std::unique_ptr<CRadUvaUSB3Lib> camera = model.make();
        camera->SetTransferTimeout(3);
        const int32_t width = model.fullFrame ? row.width : kWidth;
        const int32_t height = model.fullFrame ? row.height : kHeight;
        camera->SetROI(0, 0, width, height, model.mode);
        camera->SetMirrorV(1);
        camera->GetMirrorV();
        camera->SetColorGain(0x305A, 40);
        camera->SetColorGain(45, 40);
        camera->GetColorGain(0x305A);
        camera->SetGlobalGain(200);
        camera->GetGlobalGain();
        camera->SetExposureTime(0x012345);
        // A whole frame of the largest models is tens of megabytes: one
        // buffer serves every input (only written into, never looked at).
        static std::vector<uint8_t> frame;
        frame.resize(std::max(frame.size(), size_t(width) * size_t(height)));
        if (camera->StartCapture() == 0) {
            for (int i = 0; i < 4 && camera->WaitForFrame() != 1; ++i)
                camera->GetLatestFrame(frame.data(), 0, 0, 0);
            camera->StopCapture();
        }
    }
    SetBlockDeviceLister(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CInput input(data + 1, size - 1);
    CFuzzLister lister(input, data[0]);
    SetSleepFunction(NoSleep);
    SetBlockDeviceLister(&lister);
    {
        CFuzzCamera camera;
        camera.SetTransferTimeout(3);
        camera.Open(data[0] >> 6);
        std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
        if (camera.StartCapture() == 0) {
            for (int i = 0; i < 8 && camera.WaitForFrame() != 1; ++i)
                camera.GetLatestFrame(frame.data(), 0, 0, 0);
            const int32_t paused = camera.PauseCapture();
            uint16_t value = 0;
            camera.WriteRegister16(0x3040, 0x4041);
            camera.ReadRegister16(0x0100, &value);
            camera.ResumeCapture(paused);
            camera.StopCapture();
        }
        camera.StartOneShot();
        camera.GetImage(frame.data(), 0, 0, 0);
    }
    SetBlockDeviceLister(nullptr);
    ZM_FUZZ_MODEL_RUN_BEGINS();
    RunModel(input, data[0], kModels[size % std::size(kModels)]);
    SetSleepFunction(nullptr);
    return 0;
}
