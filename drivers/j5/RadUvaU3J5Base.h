#pragma once
// The USB3-J5 camera behind the FX3 bridge: one FX3 device object, the
// sensor object its product id selects and the capture engine that moves
// frames from the device into a ring of frame buffers. The camera access
// layer calls these operations from the thread that owns the camera; a
// window's capture thread may start and stop the capture too (one triggered
// frame at a time), taking turns with the owner. The capture thread is the
// only writer of the ring. Failures answer 0 (-1 for SelectAndOpen).
// Exposure in microseconds is taken in units of 100 us.
#include "drivers/j5/J5FrameRing.h"
#include "drivers/j5/J5Products.h"
#include "drivers/j5/J5RowCopy.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "drivers/j5/sensors/SensorBase.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct J5FEATURES;

class CRadUvaU3J5Base {
public:
    CRadUvaU3J5Base();
    virtual ~CRadUvaU3J5Base();
    CRadUvaU3J5Base(const CRadUvaU3J5Base&) = delete;
    CRadUvaU3J5Base& operator=(const CRadUvaU3J5Base&) = delete;

    // The operations of slots 1 to 203, in slot order.
#define J5_OWN(slot, ...) virtual __VA_ARGS__;
#define J5_FIXED(slot, name, answer) virtual int32_t name();
#define J5_GEOMETRY(slot, name, member) virtual int32_t name();
#define J5_PASS(slot, name, sensorOp, params, args, without) virtual int32_t name params;
#define J5_VOID(slot, name) virtual void name();
#define J5_VALUE(slot, name) virtual int32_t name();
#define J5_CHANNEL_VALUE(slot, name) virtual int32_t name(int32_t channel);
#define J5_GUARDED(slot, name) virtual int32_t name();
#define J5_POINTER(slot, name) virtual int32_t name(int32_t* value);
#include "drivers/j5/RadUvaU3J5SlotTable.h"

    // ---- state the access layer and the tests read ---------------------------------------------
    // The frames of the last second counted by the capture thread.
    virtual float GetMeasuredFrameRate();
    // Frames the device sent that the capture thread lost since the last
    // StartCapture: announced by a status packet whose payload did not come
    // whole, or read whole with every ring slot held by readers. Frames the
    // loop drops by design (the KN58 head's first frame, the line heads'
    // first triggered frame) and frames superseded in the ring before a
    // caller fetched them are not counted.
    uint32_t GetLostFrameCount() const { return m_LostFrames.load(); }
    uint32_t GetFrameTimeout() const { return m_FrameTimeout.load(); }
    uint64_t GetFrameBytes() const;
    int32_t GetRingCount() const { return m_Ring.Count(); }
    uint32_t GetTransferCapacity() const { return m_TransferCapacity; }
    int32_t GetCaptureMode() const { return m_CaptureMode.load(); }
    int32_t IsCapturing() const { return m_Running.load() ? 1 : 0; }
    int32_t GetTriggeredFrameCount() const { return m_TriggeredFrames.load(); }
    int32_t GetErrorFlag() const { return m_Error.load(); }
    CSensorBase* Sensor() const { return m_Sensor.get(); }
    CZorCy3Cam* Device() const { return m_Device.get(); }
    // 0x3200: a new exposure waits for the capture thread.
    int32_t HasPendingExposure() const { return m_PendingExposureFlag.load(); }
    // 0 one byte per pixel, 1 or 2 two bytes.
    int32_t GetPixelFormat() const { return m_PixelFormat; }
    // The trigger mode last set (-1 while a change is under way or failed).
    int32_t GetTriggerModeSet() const { return m_TriggerMode.load(); }
    // The next StartCapture sizes the buffers and the FPGA anew.
    int32_t AreBuffersStale() const { return m_BuffersStale; }

protected:
    // The sensor object of a product; tests put a scripted one in its place.
    virtual std::unique_ptr<CSensorBase> MakeSensor(SENSORCLASS sensorClass, CControllerBase* controller,
                                                    uint8_t busAddress);
    // The ring of frame buffers; tests hold its slots as slow readers would.
    CJ5FrameRing& Ring() { return m_Ring; }

private:
    struct RATEMETER {
        uint32_t count = 0;
        uint32_t since = 0;
        bool started = false;
    };

    bool CreateSensorFor(const J5PRODUCT& product);
    int32_t TableIndexOf(int32_t instance);
    bool WaitForFx3Ready(int32_t attempts, bool kp73Action);
    bool IsFx3Ready();
    void PulseFpga82();
    bool ReadVersion(uint16_t* version);
    void PowerDownKai();
    J5FRAMELAYOUT CurrentLayout();
    void WriteWindowStart(CControllerBase& controller, const J5FRAMELAYOUT& layout);
    J5ROWCOPY RowCopyOf(const J5FRAMELAYOUT& layout, int32_t topDown);
    // Sleeps up to `ms` in short steps; false once capture is being stopped.
    bool SleepUnlessStopped(uint32_t ms);
    // The capture thread was told to end, or a stop waits for its turn.
    bool IsBeingStopped() const;
    // The snapshot forms of the line heads and the KN58 head.
    int32_t SnapShotLine();
    int32_t SnapShotKn58();
    // Stops a running capture thread, or joins one that ended by itself.
    void EndRunningCapture();
    // After a stop closed the frame event, a new one that no earlier signal reaches.
    void CreateFrameEvent();
    // The newest frame (slot 0 with slot0) in the asked row order, with its
    // record; 0 when the ring is empty or the region changed since.
    int32_t ReadRingFrame(void* destination, bool slot0, int32_t topDown, J5SLOTRECORD* record);
    J5SLOTRECORD RecordOf(const uint8_t* packet) const;
    // A sensor read of the register into the value; 0 with *ok untouched on failure.
    int32_t ReadThroughSensor(int32_t (CSensorBase::*read)(uint32_t, int32_t*), int32_t reg, int32_t* ok);

    // Acquisition settings.
    int32_t WriteDepthRegister(uint8_t reg, uint8_t value);
    int32_t SetCommonBitDepth(int32_t mode);
    // Until the capture thread has ended, at most `ms`; true when it has.
    bool WaitForThreadEnd(uint32_t ms);
    int32_t ArmTriggerCounter(int32_t mode);
    int32_t SetTriggerByBoard(int32_t mode);
    int32_t EndTriggerChange(int32_t mode);

    // Camera-level features.
    const J5FEATURES& Features() const;
    int32_t ReadCorrectionLevel();
    void SendSensorPattern(int32_t on);

    // Capture thread.
    void CaptureThreadProc();
    void ApplyPendingExposure();
    bool RecoverStatusFailure(int32_t& failures, bool& gaveUp);
    bool RecoverCounterFailure(int32_t& failures, bool& gaveUp);
    bool RecoverImageFailure(int32_t& failures);
    // What ReadFramePayload found.
    enum : int32_t { J5_PAYLOAD_WHOLE, J5_PAYLOAD_FAILED, J5_PAYLOAD_OTHER_SIZE };
    int32_t ReadFramePayload(FX3FRAMEREQUEST& request, uint32_t timeout);
    bool NeedsEndpointReset() const;
    void DeliverFrame(const uint8_t* packet);
    void ReportGiveUp();
    void CountFrame(bool always);
    void EndThread();

    std::unique_ptr<CZorCy3Cam> m_Device;
    std::unique_ptr<CSensorBase> m_Sensor;
    uint8_t m_DeviceInfo[FX3_DEVICE_INFO_SIZE] = {};
    CMappedBuffer m_TransferBuffer;
    uint32_t m_TransferCapacity = 0;
    std::atomic<int32_t> m_CaptureMode{0};
    int32_t m_ProductId = -1;
    int32_t m_PixelFormat = 0;
    std::atomic<int32_t> m_TriggerMode{-1};  // read by the capture thread
    CJ5FrameRing m_Ring;
    std::atomic<int32_t> m_Error{0};
    std::atomic<float> m_FrameRate{0.0f};
    std::atomic<uint32_t> m_LostFrames{0};
    int32_t m_BuffersStale = 1;
    std::atomic<uint32_t> m_LastCounter{0};
    int32_t m_OpenedInstance = 0;
    std::atomic<uint32_t> m_FrameTimeout{5000};
    std::atomic<int32_t> m_TriggeredFrames{0};
    int32_t m_FirstFrame = 1;
    std::atomic<int32_t> m_PendingExposureFlag{0};
    std::atomic<int32_t> m_PendingExposure{0};
    std::thread m_Thread;
    // Taken by each operation that starts, stops or re-arms the capture
    // thread, for the whole operation: the owner and a window's capture
    // thread take turns. Recursive, as those operations call one another;
    // never taken by the capture thread, so a holder may join it.
    std::recursive_mutex m_CaptureControl;
    std::atomic<int32_t> m_StopsWaiting{0};  // stops waiting for m_CaptureControl
    std::atomic<bool> m_Running{false};
    std::mutex m_ThreadLock;
    std::condition_variable m_ThreadEndedEvent;
    bool m_ThreadEnded = true;  // under m_ThreadLock
    bool m_FrameEventClosed = false;  // by StopCapture, until CreateFrameEvent
    std::atomic<int32_t> m_TestPattern{0};
    std::atomic<int32_t> m_PatternId{0};
    // Per camera: the rate meter, the continuous loop's drop flag, the
    // temperature tick of the KN58 loop.
    RATEMETER m_RateMeter;
    bool m_DropNextTriggered = true;
    uint32_t m_TemperatureTick = 0;
    bool m_TemperatureTickStarted = false;
};

