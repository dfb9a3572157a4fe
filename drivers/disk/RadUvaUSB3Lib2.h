#pragma once
// The disk-interface camera that shows two disks at once (NH97): each disk
// delivers whole frames of its own into a ring of its own, read by a
// thread of its own; registers go to both disks. The frames of the two
// streams carry a tag in their first byte (modulo 7) and the pickup hands
// out the newest frame of the stream whose tag is the greater.
#include "drivers/disk/DiskStream.h"
#include "drivers/disk/RadUvaUSB3Lib.h"

constexpr int32_t USB3DISK2_MAX_DISKS = 32;

class CRadUvaUSB3Lib2 : public CRadUvaUSB3Lib {
public:
    ~CRadUvaUSB3Lib2() override;

    // The base's count of disks, halved: every camera shows two.
    int32_t CountDevices(const char* pattern) override;
    // Finds the two disks of unit m_DeviceIndex (the unit-th pair of disks
    // reading as the camera and carrying one serial number) and opens both:
    // 1 both opened, else 0 (a first disk without a second stays open).
    int32_t OpenDevice() override;
    void CloseDevice() override;
    bool IsUnitAttached(int32_t index) override;
    bool IsDeviceGone() override;

    // 0 started, 1 while a capture thread runs, 20 when a start command
    // could not be written.
    int32_t StartOneShot() override;
    int32_t StartCapture() override;
    int32_t StopCapture() override;
    // Waits for both threads (stopping them after the time-out) and copies
    // stream A's first frame when it has one; 0, 1 when it does not fit the
    // caller's frame.
    int32_t GetImage(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) override;
    // 1 when either thread ended in error, 2 no new frame, 3 a new frame.
    int32_t WaitForFrame() override;
    // The newest frame of the stream with the greater candidate tag (stream
    // B on equal tags); 0. 1 when it does not fit the caller's frame.
    int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind) override;
    // Pauses the running threads (a thread in error keeps its state): 0
    // none running, 1 paused, -1 (running again) when one did not answer.
    int32_t PauseCapture() override;
    void ResumeCapture(int32_t paused) override;
    // Waits a second for a turn of each thread that has not ended: 1 when
    // every one came.
    int32_t WaitForFrameEvent() override;

    // Writes a 16-bit register value to both disks (addresses first, then
    // values); 1 done, 0 when a disk is missing or a write failed.
    int32_t WriteRegister(uint16_t address, uint8_t value) override { return WriteBoth(address, value); }
    int32_t WriteBoth(uint16_t address, uint16_t value);

    // The frames made by both threads since the frame rate was last taken.
    int32_t SharedFrameCount() const { return m_SharedFrames.load(); }

protected:
    CRadUvaUSB3Lib2() = default;
    int32_t ReadImage1(uint8_t* buffer, uint32_t bytes);
    int32_t ReadImage2(uint8_t* buffer, uint32_t bytes);

private:
    // The disks of unit `unit`, in order: the unit-th serial number that
    // two or more disks reading as the camera carry; empty without one.
    std::vector<BLOCKDEVICE> UnitDisks(int32_t unit);
    // Stops capture, waits for the threads and lets both disks go.
    void CloseDisks();
    int32_t Start(int32_t state);
    void FrameDone(bool rater);
    bool Copy(CDiskStream& stream, bool first, void* buffer);

    std::unique_ptr<CDiskCameraLink> m_hDisk1, m_hDisk2;
    CDiskStream m_StreamA, m_StreamB;
    std::unique_ptr<CAlignedBuffer> m_Poll1 = std::make_unique<CAlignedBuffer>(USB3DISK_SECTOR);
    std::unique_ptr<CAlignedBuffer> m_Poll2 = std::make_unique<CAlignedBuffer>(USB3DISK_SECTOR);
    std::atomic<int32_t> m_SharedFrames{0};
    uint32_t m_RateSince = 0;  // thread 1 only
};
