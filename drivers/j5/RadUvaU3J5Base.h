#pragma once
// The USB3-J5 camera behind the FX3 bridge: one FX3 device object, the
// sensor object its product id selects and the capture engine that moves
// frames from the device into a ring of frame buffers. The camera access
// layer calls these operations from the thread that owns the camera; the
// capture thread is the only writer of the ring. Failures answer 0 (-1 for
// SelectAndOpen). Exposure in microseconds is taken in units of 100 us.
#include "drivers/j5/J5FrameRing.h"
#include "drivers/j5/J5Products.h"
#include "drivers/j5/J5RowCopy.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "drivers/j5/sensors/SensorBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CRadUvaU3J5Base {
public:
    CRadUvaU3J5Base();
    virtual ~CRadUvaU3J5Base();
    CRadUvaU3J5Base(const CRadUvaU3J5Base&) = delete;
    CRadUvaU3J5Base& operator=(const CRadUvaU3J5Base&) = delete;

    // ---- device -----------------------------------------------------------------
    // Creates the FX3 device object on the given driver interface (16 bytes),
    // or on the default one when null, after releasing a previous one; 1.
    virtual int32_t CreateDevice(const uint8_t* interfaceId);
    // Entries of the shared FX3 device table (productId 0) or its usable
    // entries of that product id; 0 without a device object.
    virtual int32_t GetDeviceCount(uint16_t productId);
    virtual int32_t SetProductId(uint16_t productId);  // 1
    // Stops capture and opens the index-th device of the product id; 0 or -1.
    virtual int32_t SelectAndOpen(int32_t index);
    virtual int32_t IsDevicePresent(int32_t index);
    virtual int32_t GetOpenedInstance();
    virtual int32_t GetMaxDeviceCount();  // 32

    // ---- capture ------------------------------------------------------------------
    // Mode 0 continuous, 1 one frame, 2 one triggered frame; 1 started, 0 failed.
    virtual int32_t StartCapture(int32_t mode);
    // Cancels the pending transfer and joins the capture thread, forced or
    // not; 1.
    virtual int32_t StopCapture(int32_t force);
    virtual void SetFrameTimeout(uint32_t milliseconds);
    uint32_t GetFrameTimeout() const { return m_FrameTimeout.load(); }
    // 1 error, 2 time-out or no newer frame, 3 a newer frame.
    virtual int32_t WaitForFrame(uint32_t milliseconds);
    // Copies the newest frame, rows top-down when asked, and marks it taken; 0.
    virtual int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind,
                                   int32_t topDown);
    virtual float GetMeasuredFrameRate();
    virtual int32_t SetBitDepth(int32_t on16);
    virtual int32_t CheckColorModeA(int32_t mode);
    virtual int32_t CheckColorModeB(int32_t mode);
    virtual int32_t SetPixelClockMode(int32_t mode);
    virtual int32_t GetPixelClockMode(int32_t* mode);
    // Non-zero when accepted.
    virtual int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    virtual int32_t SetMirrorH(int32_t on);
    virtual int32_t SetMirrorV(int32_t on);
    virtual int32_t SetExtTrigger(int32_t mode, int32_t option);

    // ---- identity and size ----------------------------------------------------------
    // One EEPROM byte; non-zero on success.
    virtual int32_t ReadEeprom(uint16_t address, uint8_t* byte);
    virtual int32_t GetMaxWidth();
    virtual int32_t GetMaxHeight();

    // ---- global gain ----------------------------------------------------------------------
    virtual int32_t SetGlobalGain(uint32_t value);
    virtual uint32_t GetGlobalGain();
    virtual uint32_t GetGlobalGainMin();
    virtual uint32_t GetGlobalGainMax();
    virtual uint32_t GetGlobalGainDefault();

    // ---- exposure in units of 100 us; also sets the frame time-out ------------------------------
    virtual int32_t SetExposureTimeUs(uint32_t units);
    virtual uint32_t GetExposureTimeUs();
    virtual uint32_t GetExposureTimeUsMin();
    virtual uint32_t GetExposureTimeUsMax();
    virtual uint32_t GetExposureTimeUsDefault();

    // ---- exposure in seconds; the getters return non-zero on success ------------------------------
    virtual int32_t IsExposureSecAvailable();
    virtual int32_t SetExposureSec(double seconds);
    virtual int32_t GetExposureSec(double* seconds);
    virtual int32_t GetExposureSecMin(double* seconds);
    virtual int32_t GetExposureSecMax(double* seconds);

    // ---- colour-channel gains: one range and one default for all channels ----------------------------
    virtual int32_t SetColorGainR(uint32_t value);
    virtual uint32_t GetColorGainR();
    virtual int32_t SetColorGainG1(uint32_t value);
    virtual uint32_t GetColorGainG1();
    virtual int32_t SetColorGainG2(uint32_t value);
    virtual uint32_t GetColorGainG2();
    virtual int32_t SetColorGainB(uint32_t value);
    virtual uint32_t GetColorGainB();
    virtual uint32_t GetColorGainMin();
    virtual uint32_t GetColorGainMax();
    virtual uint32_t GetColorGainDefault();

    // ---- registers -------------------------------------------------------------------------------------
    // Sensor registers through the FPGA's I2C bridge; the read returns the
    // 16-bit value and sets *ok non-zero on success.
    virtual int32_t WriteSensorRegister(int32_t bus, uint16_t address, uint32_t value);
    virtual uint16_t ReadSensorRegister(int32_t bus, uint16_t address, int32_t* ok);
    // FPGA registers; the read sets *ok to 1 on success.
    virtual int32_t WriteFpgaRegister(uint8_t reg, uint8_t value);
    virtual uint8_t ReadFpgaRegister(uint8_t reg, int32_t* ok);

    // ---- camera modes ----------------------------------------------------------------------------------
    virtual int32_t SetHdrMode(int32_t mode);
    virtual int32_t IsHdrModeAvailable();
    virtual int32_t SetGlobalReset(int32_t value);
    virtual int32_t SetSensorTemperature(int32_t value);
    virtual int32_t SetDefectPixelCorrection(int32_t value);
    virtual int32_t SetDefectPixelThreshold(uint16_t value);
    virtual int32_t SetPeltier(int32_t value);
    virtual int32_t IsPeltierAvailable();
    virtual int32_t IsTemperatureAvailable();
    // Sensor temperature in degrees Celsius; non-zero when read.
    virtual int32_t GetTemperature(double* celsius);
    virtual int32_t IsSensorTempOffsetAvailable();
    // The sensor temperature offset kept in the camera's EEPROM, in degrees
    // Celsius; non-zero when read.
    virtual int32_t GetSensorTempOffset(double* celsius);
    virtual int32_t IsFpgaTemperatureAvailable();
    virtual int32_t GetFpgaTemperature(double* celsius);
    // 2 for an IMX535 sensor in its binning mode, else 0.
    virtual int32_t GetSensorModeCode();

    // ---- camera object -----------------------------------------------------------------------
    // 1 when the sensor initialised.
    virtual int32_t InitCamera();
    virtual int32_t Close();  // 1
    virtual int32_t ReadDeviceInfo(uint8_t* block);
    virtual int32_t ReadDeviceInfo2(uint8_t* block);
    virtual int32_t GetGeometry(SENSORGEOMETRY* geometry);
    virtual int32_t Open(int32_t instance);  // 1 or 0
    // The name of a table entry into a buffer of 64 characters; 1 when written.
    virtual int32_t GetDeviceName(int32_t index, char16_t* name);
    virtual int32_t GetProductId();
    virtual int32_t GetDeviceVendorId(int32_t index);
    virtual int32_t GetDeviceProductId(int32_t index);
    virtual int32_t GetDeviceInstance(int32_t index);
    virtual int32_t UsesTimestampedCapture();
    virtual int32_t IsModelGroup3310();
    virtual int32_t WriteEeprom(uint16_t address, uint8_t byte);
    virtual int32_t GetSensorCapsA();
    virtual int32_t GetSensorCapsB();
    virtual int32_t GetEffectiveWidth();
    virtual int32_t GetEffectiveHeight();
    virtual int32_t GetEffectiveOffsetX();
    virtual int32_t GetEffectiveOffsetY();

    // ---- capture engine ---------------------------------------------------------------------------
    // Mode 0 continuous, 1 one frame, 2 one triggered frame, 3 a status packet only.
    virtual int32_t SetCaptureMode(int32_t mode);
    virtual int32_t ResetPipes();
    // 1 allocated and the FPGA told the size; 0 otherwise (always for 0x3042).
    virtual int32_t AllocateBuffers();
    virtual int32_t ReadTriggerCounter();
    // The newest frame (slot 0 with slot0) in the caller's row order; 1, 0
    // when the size is below the frame bytes or the region changed since
    // the frame was taken. Outputs may be null.
    virtual int32_t GetImage(void* destination, uint64_t size, int32_t* counter, int32_t* wordA, int32_t* wordB,
                             int32_t* wordC, int32_t* wordD, int32_t slot0, int32_t topDown);
    uint64_t GetFrameBytes() const;
    int32_t GetRingCount() const { return m_Ring.Count(); }
    uint32_t GetTransferCapacity() const { return m_TransferCapacity; }
    int32_t GetCaptureMode() const { return m_CaptureMode.load(); }
    int32_t IsCapturing() const { return m_Running.load() ? 1 : 0; }
    int32_t GetTriggeredFrameCount() const { return m_TriggeredFrames.load(); }
    CSensorBase* Sensor() const { return m_Sensor.get(); }
    CZorCy3Cam* Device() const { return m_Device.get(); }

    // ---- camera-level registers ------------------------------------------------------------------
    // 1 once FPGA register 2 shows bit 1 clear within the time.
    virtual int32_t WaitFpgaReady(uint32_t milliseconds);
    // 0x3200: a new exposure waits for the capture thread while it runs.
    int32_t HasPendingExposure() const { return m_PendingExposureFlag.load(); }
    virtual int32_t ReadSerialConsole(char* buffer, int32_t length);
    virtual int32_t WriteSerialConsole(const char* text, int32_t length);

protected:
    // The sensor object of a product; tests put a scripted one in its place.
    virtual std::unique_ptr<CSensorBase> MakeSensor(SENSORCLASS sensorClass, CControllerBase* controller,
                                                    uint8_t busAddress);
    // The slot operations forwarded to the sensor: the sensor's answer, or
    // `without` when there is none.
    template <typename F>
    int32_t Forward(int32_t without, F&& call)
    {
        return m_Sensor ? call(*m_Sensor) : without;
    }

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

    // Capture thread.
    void CaptureThreadProc();
    int32_t CaptureLoop();
    int32_t CaptureLoopTimestamped();
    int32_t CaptureLoopContinuous();
    void ApplyPendingExposure();
    bool RecoverStatusFailure(int32_t& failures, bool& gaveUp);
    bool RecoverImageFailure(int32_t& failures);
    bool NeedsEndpointReset() const;
    void DeliverFrame(const uint8_t* packet);
    void CountFrame(bool always);
    void EndThread();
    void SignalFrame();
    void StartThreadPriority();

    std::unique_ptr<CZorCy3Cam> m_Device;
    std::unique_ptr<CSensorBase> m_Sensor;
    uint8_t m_DeviceInfo[FX3_DEVICE_INFO_SIZE] = {};
    std::unique_ptr<uint8_t[]> m_TransferBuffer;
    uint32_t m_TransferCapacity = 0;
    std::atomic<int32_t> m_CaptureMode{0};
    int32_t m_ProductId = -1;
    int32_t m_PixelFormat = 0;
    int32_t m_TriggerMode = -1;
    CJ5FrameRing m_Ring;
    std::atomic<int32_t> m_Error{0};
    std::atomic<float> m_FrameRate{0.0f};
    int32_t m_BuffersStale = 1;
    std::atomic<uint32_t> m_LastCounter{0};
    int32_t m_OpenedInstance = 0;
    std::atomic<uint32_t> m_FrameTimeout{5000};
    std::atomic<int32_t> m_TriggeredFrames{0};
    int32_t m_FirstFrame = 1;
    std::atomic<int32_t> m_PendingExposureFlag{0};
    std::atomic<int32_t> m_PendingExposure{0};
    std::thread m_Thread;
    std::atomic<bool> m_Running{false};
    std::mutex m_ThreadLock;
    std::condition_variable m_ThreadEndedEvent;
    bool m_ThreadEnded = true;  // under m_ThreadLock
    std::atomic<int32_t> m_TestPattern{0};
    // Per camera: the rate meter, the continuous loop's drop flag, the
    // temperature tick of the KN58 loop.
    RATEMETER m_RateMeter;
    bool m_DropNextTriggered = true;
    uint32_t m_TemperatureTick = 0;
    bool m_TemperatureTickStarted = false;
};

