// The disk-interface camera base on disks whose every read answers with the
// input: each read takes one control byte (0 failed, 1 gone, 2 a QP32
// identification sector, anything else the next input bytes), so the
// camera is found or not, streams, reads registers and fails anywhere. The
// first byte says how many disks are listed and which pass the text rule.
// Nothing may be written to a disk before it was opened exclusively and
// read as the camera, and no sector but the camera's three is touched.
#include "drivers/direct/RadUvaUSB3Lib.h"
#include "platform/BlockDeviceList.h"
#include "platform/Sleep.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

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
    CFuzzDisk(CInput& input, bool exclusive) : m_Input(input), m_Exclusive(exclusive) {}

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
            out[USB3DISK_MODEL_LOW] = uint8_t(kCode);
            out[USB3DISK_MODEL_LOW + 1] = uint8_t(kCode >> 8);
            out[USB3DISK_READY_FLAG] = uint8_t(m_Input.Next() & 1);
        } else {
            for (size_t i = 0; i < bytes; ++i)
                out[i] = uint8_t(m_Input.Next());
        }
        if (offset == USB3DISK_STATUS_OFFSET && IsDiskCameraSector(out, kCode))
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
    bool m_Identified = false;
};

class CFuzzLister : public CBlockDeviceLister {
public:
    CFuzzLister(CInput& input, int layout) : m_Input(input)
    {
        for (int i = 0; i < 1 + (layout & 3); ++i) {
            const bool camera = (layout >> (2 + i)) & 1;
            const std::string name = "sd" + std::string(1, char('b' + i));
            m_Disks.push_back({name, "/dev/" + name, camera ? "ZORVIK" : "Generic", camera ? "USB3.0_QP32" : "Disk",
                               "1.00", std::to_string(i)});
        }
    }
    std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return m_Disks; }
    std::unique_ptr<IBlockDevice> OpenBlockDevice(const BLOCKDEVICE&, BLOCKACCESS access) const override
    {
        return std::make_unique<CFuzzDisk>(m_Input, access == BLOCKACCESS::ReadWriteExclusive);
    }

private:
    CInput& m_Input;
    std::vector<BLOCKDEVICE> m_Disks;
};

class CFuzzCamera : public CRadUvaUSB3Lib {
public:
    CFuzzCamera() { ConstructModel({35, "CFuzzCamera", "QP32", kCode, kWidth, kHeight}); }
    ~CFuzzCamera() override { CloseDevice(); }
};

void NoSleep(uint32_t) {}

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
    SetSleepFunction(nullptr);
    return 0;
}
