#pragma once
// The settings of the disk-interface cameras with a KAI sensor (kinds 43 to
// 48) over their base class: binning through the timing generator's
// read-out registers (written only when the mode changed, or after an
// open), gain and exposure with each model's limits, kept by the object.
// The window stays the full sensor. Capture reads each transfer into a
// buffer of the object and rebuilds the two outputs' rows into the ring;
// the NH47 (a CRadUvaUSB3KodakLib) joins two marked half transfers first.
#include "drivers/disk/DiskCameraModels.h"
#include "drivers/disk/RadUvaUSB3KodakLib.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/disk/TwoOutputRows.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

struct KAIMODEL {
    int32_t kind;
    // A model with limits clamps the gain and writes it only after the
    // gain-control write succeeded; the others write it in any case.
    bool limited;
    uint16_t gainLimit;
    uint16_t exposureMin, exposureMax;
};

inline constexpr KAIMODEL kKaiModels[] = {
    {43, true, 1023, 2, 4453},      // PN35
    {44, true, 1023, 1, 1267},      // RH67
    {45, false, 0xFFFF, 0, 0xFFFF}, // YP65
    {46, true, 511, 1, 2523},       // RN34
    {47, false, 0xFFFF, 0, 0xFFFF}, // QH34
    {48, false, 0xFFFF, 0, 0xFFFF}, // NH47
};

// The timing generator's registers.
constexpr uint16_t KAI_READOUT_HOLD = 0x3000;
constexpr uint16_t KAI_OUTPUTS = 0x3001;
constexpr uint16_t KAI_BINNED = 0x3002;
constexpr uint16_t KAI_GAIN_CONTROL = 0x3003;
constexpr uint16_t KAI_GAIN = 0x0005;
constexpr uint16_t KAI_EXPOSURE = 0x2004;
constexpr int32_t KAI_MAX_MODE = 3;
// The waits around the settings applied again after a start.
constexpr uint32_t KAI_RESTART_PAUSE = 100;
// The wait after a failed read before the next try.
constexpr uint32_t KAI_RETRY_PAUSE = 10;
// The mark of a half transfer (its first byte): the half in the low four
// bits, the frame's tag in the high four.
constexpr uint8_t KAI_FIRST_HALF = 0x0;
constexpr uint8_t KAI_SECOND_HALF = 0xF;

template <typename Base>
class TKaiCamera : public Base {
public:
    // 0 done; 1 for a mode above 3, which is not kept (nothing written,
    // capture left alone); 20 capture not paused.
    int32_t SetROI(int32_t, int32_t, int32_t width, int32_t height, int32_t mode) override
    {
        this->NoteAskedWindow(width, height, mode);
        if (uint32_t(mode) > uint32_t(KAI_MAX_MODE))
            return USB3DISK_REFUSED;
        return this->UnderPause(USB3DISK_NOT_STARTED, [&] {
            if (mode != this->m_RoiMode)
                m_ReadoutDirty = 1;
            this->m_RoiMode = mode;
            if (m_ReadoutDirty) {
                WriteTimingRegister(KAI_READOUT_HOLD, 0);
                WriteTimingRegister(KAI_OUTPUTS, 0);
                WriteTimingRegister(KAI_BINNED, mode ? 1 : 0);
                WriteTimingRegister(KAI_READOUT_HOLD, 1);
                m_ReadoutDirty = 0;
            }
            return USB3DISK_DONE;
        });
    }

    // The base's open; the read-out registers are written again at the next
    // SetROI.
    int32_t OpenDevice() override
    {
        if (!Base::OpenDevice())
            return 0;
        m_ReadoutDirty = 1;
        return 1;
    }

    // The gain-control write, then the gain; the gain write's result (0 when
    // capture was not paused).
    int32_t SetGlobalGain(uint32_t gain) override
    {
        return this->UnderPause(0, [&] {
            const int32_t control = WriteTimingRegister(KAI_GAIN_CONTROL, 1);
            if (m_Kai.limited && !control)
                return 0;
            m_Gain = std::min(uint16_t(gain), m_Kai.gainLimit);
            return WriteTimingRegister(KAI_GAIN, uint16_t(m_Gain));
        });
    }
    uint32_t GetGlobalGain() override { return m_Gain < 0 ? 0 : uint32_t(m_Gain); }

    int32_t SetExposureTime(uint32_t value) override
    {
        const uint16_t exposure = std::clamp(uint16_t(value), m_Kai.exposureMin, m_Kai.exposureMax);
        return this->UnderPause(0, [&] {
            m_Exposure = exposure;
            return WriteTimingRegister(KAI_EXPOSURE, exposure);
        });
    }
    uint32_t GetExposureTime() override { return m_Exposure < 0 ? 0 : uint32_t(m_Exposure); }

    // New buffers, the base's start, then the kept gain and exposure again
    // (a value never set is left alone). 0, 1 while a capture thread runs,
    // 20 when the start command failed.
    int32_t StartCapture() override
    {
        if (this->CaptureRunning())
            return USB3DISK_REFUSED;
        this->JoinCaptureThread();
        MakeBuffers();
        const int32_t result = Base::StartCapture();
        Sleep(KAI_RESTART_PAUSE);
        if (m_Gain >= 0)
            SetGlobalGain(uint32_t(m_Gain));
        Sleep(KAI_RESTART_PAUSE);
        if (m_Exposure >= 0)
            SetExposureTime(uint32_t(m_Exposure));
        return result;
    }

    int32_t StartOneShot() override
    {
        if (this->CaptureRunning())
            return USB3DISK_REFUSED;
        this->JoinCaptureThread();
        MakeBuffers();
        return Base::StartOneShot();
    }

    // A thread still finishing its transfer keeps the buffers until the
    // next start makes new ones.
    int32_t StopCapture() override
    {
        const int32_t result = Base::StopCapture();
        if (!this->CaptureThreadLeft())
            FreeBuffers();
        return result;
    }

    // The timing generator's register write (the 16-bit form).
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override
    {
        return WriteTimingRegister(address, uint16_t(value));
    }

protected:
    explicit TKaiCamera(int32_t kind)
        : m_Kai(*std::find_if(std::begin(kKaiModels), std::end(kKaiModels),
                              [&](const KAIMODEL& row) { return row.kind == kind; }))
    {
        const DISKCAMERAMODEL& model = *DiskCameraModelOf(kind);
        m_HalfWidth = model.width / 2;
        this->ConstructModel(model);
    }
    ~TKaiCamera() override { this->CloseDevice(); }

    int32_t WriteTimingRegister(uint16_t address, uint16_t value) { return this->WriteRegisterWord(address, value); }

    // One transfer (a whole frame, or the NH47's half frame) into the
    // object's buffer, the rows rebuilt into the slot once a frame is whole.
    // The ring was made at the same start as the buffers: a slot holds the
    // frame of their binning mode.
    DISKREAD ReadIntoSlot(int32_t slot, uint8_t* buffer, uint32_t) override
    {
        if (!m_Transfer)
            return DISKREAD::Failed;
        uint8_t* transfer = m_Transfer->Data();
        if (this->ReadImage(transfer, uint32_t(m_Transfer->Size())) != 1)
            return Retry();
        if constexpr (kHalves) {
            if (!JoinHalf(slot, transfer))
                return DISKREAD::NoFrame;
            transfer = m_Assembly.data();
        }
        RebuildTwoOutputRows(transfer, buffer, m_FrameWidth, m_FrameHeight);
        return DISKREAD::Frame;
    }

    int32_t m_HalfWidth = 0;
    int32_t m_Gain = -1;
    int32_t m_Exposure = -1;
    int32_t m_ReadoutDirty = 1;

private:
    static constexpr bool kHalves = std::is_base_of_v<CRadUvaUSB3KodakLib, Base>;

    // A disk that is gone ends capture; otherwise the next try comes after
    // a short wait.
    DISKREAD Retry()
    {
        if (this->DiskGone())
            return DISKREAD::Failed;
        Sleep(KAI_RETRY_PAUSE);
        return DISKREAD::NoFrame;
    }

    // Copies a half into the assembly buffer by its mark and notes its tag
    // for the slot: true when the slot's two halves carry the same tag.
    bool JoinHalf(int32_t slot, const uint8_t* half)
    {
        const size_t bytes = m_FrameBytes / 2;
        const int32_t tag = half[0] >> 4;
        switch (half[0] & 0x0F) {
        case KAI_FIRST_HALF:
            std::memcpy(m_Assembly.data(), half, bytes);
            m_FirstTag[slot] = tag;
            break;
        case KAI_SECOND_HALF:
            std::memcpy(m_Assembly.data() + bytes, half, bytes);
            m_SecondTag[slot] = tag;
            break;
        default:
            return false;
        }
        if (m_SecondTag[slot] < 0 || m_SecondTag[slot] != m_FirstTag[slot])
            return false;
        m_FirstTag[slot] = m_SecondTag[slot] = -1;
        return true;
    }

    // The buffers of the binning mode in force at the start; no thread runs.
    void MakeBuffers()
    {
        FreeBuffers();
        const int32_t divisor = CRadUvaUSB3Lib::BinningDivisor(this->m_RoiMode);
        m_FrameWidth = this->m_RoiWidth / divisor;
        m_FrameHeight = this->m_RoiHeight / divisor;
        m_FrameBytes = uint32_t(m_FrameWidth) * uint32_t(m_FrameHeight);
        if constexpr (kHalves) {
            m_Assembly.assign(m_FrameBytes, 0);
            m_Transfer = std::make_unique<CAlignedBuffer>(this->GetBinnedSize());
        } else {
            m_Transfer = std::make_unique<CAlignedBuffer>(this->GetFrameBufferSize());
        }
    }

    void FreeBuffers()
    {
        m_Transfer.reset();
        std::vector<uint8_t>().swap(m_Assembly);
        std::fill(std::begin(m_FirstTag), std::end(m_FirstTag), -1);
        std::fill(std::begin(m_SecondTag), std::end(m_SecondTag), -1);
    }

    std::unique_ptr<CAlignedBuffer> m_Transfer;
    std::vector<uint8_t> m_Assembly;
    int32_t m_FirstTag[USB3DISK_SLOTS] = {-1, -1, -1};
    int32_t m_SecondTag[USB3DISK_SLOTS] = {-1, -1, -1};
    int32_t m_FrameWidth = 0;
    int32_t m_FrameHeight = 0;
    uint32_t m_FrameBytes = 0;

    const KAIMODEL& m_Kai;
};
