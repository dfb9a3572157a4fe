#pragma once
// The record of one camera: the driver object that serves it, the device it
// opened, every stored setting of that camera, the live values that the
// settings panels and the image window share, and its two video writers.
// The application holds two, camera 1 and camera 2.
#include "camera/CameraKind.h"
#include "camera/FrameSettings.h"
#include "camera/FirmwareInfo.h"
#include "media/AviWriter.h"
#include "media/Mp4Writer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

class CCapture;
class CZCMSdkLib;
class CRadUvaUSB3Lib;
class CRadUvaU3J5Base;
class CRoic64Sdk;
class CZCMSdkLibKEZ;

// The writer of a recording (m_RecordWriter).
enum : int32_t {
    RECORD_NONE = 0,
    RECORD_MP4 = 1,
    RECORD_AVI = 2,
};

// Capture modes.
enum : int32_t {
    CAPTURE_STOPPED = 0,
    CAPTURE_LIVE = 1,
    CAPTURE_TRIGGER = 2,
    CAPTURE_STILL = 3,
};

// Whether a capture mode shows a picture that does not change by itself.
inline bool IsStillOrStopped(int32_t mode)
{
    return mode == CAPTURE_STOPPED || mode == CAPTURE_STILL;
}

class CCameraContext {
public:
    CCameraContext();
    ~CCameraContext();
    CCameraContext(const CCameraContext&) = delete;
    CCameraContext& operator=(const CCameraContext&) = delete;

    // ---- driver objects -------------------------------------------------
    int32_t m_Kind = 0;  // CAMKIND of the driver object held; 0 when none
    std::unique_ptr<CCapture> m_pCapture;         // video device (kind 1)
    std::unique_ptr<CZCMSdkLib> m_pUsb2;          // USB2 driver cameras
    std::unique_ptr<CRadUvaUSB3Lib> m_pUsb3Disk;  // USB3 disk-interface cameras
    std::unique_ptr<CRadUvaU3J5Base> m_pJ5;       // USB3-J5 cameras
    std::unique_ptr<CRoic64Sdk> m_pRoic;          // ROIC controller (kind 2)
    int32_t m_DriveList[10] = {};                 // disk-drive kinds: disk indexes in name order
    int32_t m_DriveCount = 0;                     // entries of m_DriveList in use
    char16_t m_DeviceNames[10][256] = {};         // kind 1: device names; empty = none
    int32_t m_OpenedIndex = 0;
    std::atomic<int32_t> m_CaptureMode{CAPTURE_STOPPED};  // read by the capture threads
    // The bits an opened picture file's 16-bit samples hold (the camera bit
    // depth it was opened at); 0 while the window shows the camera's frames.
    // Set by opening a file, cleared when capture starts streaming.
    std::atomic<int32_t> m_PictureDataBits{0};

    // ---- section Camera1/Camera2 ----------------------------------------
    int32_t m_Type = 0;    // "Type"
    int32_t m_Device = 0;  // "Device"
    int32_t m_SizeEH = 0;  // "Size.EH"
    int32_t m_SizeEV = 0;  // "Size.EV"
    int32_t m_SizeEHS = 0; // "Size.EHS"
    int32_t m_SizeEVS = 0; // "Size.EVS"
    int32_t m_Color = 0;   // "Color": 0 8-bit mono, 1 16-bit mono, 2 colour, -1 not set
    int32_t m_SubSample = 0;
    int32_t m_Timer = 0;
    int32_t m_Clock = 0;
    uint8_t m_VideoSubtype[16] = {};  // video format identifier of the chosen preset
    int32_t m_Baudrate = 0;
    double m_SensorTempOffset = 0.0;  // "SensorTempOffsetC"

    // ---- section Filter1/Filter2 ----------------------------------------
    int32_t m_Brightness = 0;
    int32_t m_Contrast = 0;
    int32_t m_Hue = 0;
    int32_t m_Saturation = 0;
    int32_t m_Sharpness = 0;
    int32_t m_Gamma = 0;
    int32_t m_BayerRGain = 0;  // "Bayer.R_Gain", percent
    int32_t m_BayerGGain = 0;  // "Bayer.G_Gain"
    int32_t m_BayerBGain = 0;  // "Bayer.B_Gain"
    int32_t m_BayerMode = 0;
    int32_t m_BayerAutoWB = 0;
    int32_t m_BayerArea = 0;
    int32_t m_MirrorV = 0;
    int32_t m_MirrorH = 0;
    int32_t m_BinaryFlg = 0;
    int32_t m_BinaryType = 0;
    int32_t m_Binary = 0;
    int32_t m_AutoIris = 0;
    double m_AIArea[4] = {};  // "AIArea.l", ".t", ".r", ".b": fractions of the image
    int32_t m_AILevel = 0;
    int32_t m_DotFilterOn = 0;
    int32_t m_DotFilterLevel = 40;  // not stored
    uint8_t m_ToneTable8[4][256] = {};
    uint16_t m_ToneTable10[1024] = {};
    int32_t m_TonePoints[4][256] = {};
    int32_t m_TonePointCount[4] = {};
    int32_t m_FilterOn = 0;        // "FilterOn": software mask filter
    // Mask request of the mask-filter panel to the image window: 1 register
    // the dark reference, 2 the bright one, 3 save, 4 load; 0 when served.
    std::atomic<int32_t> m_MaskFilterMode{0};
    char16_t m_MaskFile[260] = {};
    // Set with a registration request; while set, capture start keeps the
    // masks in memory instead of loading "MaskFile"; saving clears it.
    std::atomic<int32_t> m_MaskChanged{0};
    int32_t m_InnerMaskFilterOn = 0;
    int32_t m_CameraCorrectionOn = 0;
    int32_t m_RawImage = 0;
    int32_t m_Peltier = 0;
    int32_t m_TargetTemp = 0;
    int32_t m_HistRegion[4] = {};
    int32_t m_HistogramFlg = 0;
    int32_t m_HistogramAuto = 0;
    int32_t m_HistogramMin = 0;
    int32_t m_HistogramMax = 0;

    // ---- settings read per frame ------------------------------------------
    // Publishes a snapshot of the settings above that frame processing reads
    // (and their histogram range): the user-interface thread calls it after
    // every change, a load or a cancelled dialog.
    void PublishFrameSettings();
    // The snapshot last published (never null).
    std::shared_ptr<const FRAMESETTINGS> FrameSettings() const;
    // Reads the sensor's colour type from the device (IsMonochromeSensor)
    // for the snapshots published from now on; the capture start calls it,
    // so a settings change on the user-interface thread reads no device.
    void ReadSensorType();
    // The tone stretch's range, both ends from one store.
    void StoreHistogramRange(HISTOGRAMRANGE range);
    HISTOGRAMRANGE LoadHistogramRange() const;
    // The histogram counts, made by the start of capture (null before the
    // first one). Shared: a reader keeps the array it took while a capture
    // start makes a new one.
    std::shared_ptr<HISTOGRAMBUFFER> HistogramBuffer() const;
    void SetHistogramBuffer(std::shared_ptr<HISTOGRAMBUFFER> buffer);

    // ---- section Analog1/Analog2 ----------------------------------------
    int32_t m_GlobalGain = 0;
    int32_t m_ColorGain[4] = {};  // G1, R, B, G2
    int32_t m_Exposure = 0;       // sensor units
    double m_ExposureEx = 0.0;    // seconds
    int32_t m_GlobalResetMode = 0;
    int32_t m_HdrMode = 0;
    int32_t m_PgaGain[2] = {};
    int32_t m_LongExpFlg = 0;
    int32_t m_LongExpTime = 0;  // milliseconds
    int32_t m_FrameRateCount[2] = {};
    char16_t m_DatFile[260] = {};

    // ---- live values ----------------------------------------------------
    std::u16string m_SensorTempText;
    double m_SensorTemp = 0.0;
    std::u16string m_FpgaTempText;
    double m_FpgaTemp = 0.0;
    // ---- recording: the flags cross the user-interface and display threads
    std::atomic<int32_t> m_Recording{0};
    CAviWriter m_AviWriter;
    int32_t m_RecordParams[4] = {};
    CMp4Writer m_Mp4Writer;
    std::atomic<uint32_t> m_RecordStart{0};  // millisecond clock at the start
    char16_t m_RecordBaseName[260] = {};
    int32_t m_RecordCounters[3] = {};
    std::atomic<int32_t> m_RecordFailed{0};  // a frame or the finish could not be written
    std::atomic<int32_t> m_RecordError{0};   // its system error code (errno)
    std::atomic<int32_t> m_RecordWriter{0};  // the writer the recording opened

    // Finishes the writer that the recording opened: the MP4 file is
    // finalised; the AVI file gets the rate measured from the start time to
    // now (frames x 100,000 / ms, 30.00 fps when nothing was measured) and is
    // closed. A failed finish sets the failure flag and error code. Returns
    // 1 when it succeeded, 0 when not.
    int32_t FinishRecordingWriter(uint32_t now);
    // Marks the recording failed; the first error code stays until reset.
    void NoteRecordingFailure(int32_t error);
    // Finishes any open writer (program end: before the media framework
    // shuts down, and in the destructor).
    void FinalizeWriters();

    // True when a driver object is held.
    bool HasSdkObject() const;
    // Makes the driver object of the kind through the process's maker and
    // keeps it; an object held before is released first. 1 when an object
    // is held afterwards; 0, with nothing changed, for kinds without one.
    // `flag` is passed to the class of kind 22 (1: it opens unit 0).
    int32_t CreateSdkObject(int32_t kind, int32_t flag);
    // Opens unit `index` (`format`: the converter boxes' input format);
    // 0 when open, and m_OpenedIndex becomes the index.
    int64_t OpenDevice(int32_t index, int32_t format = 0);
    // Stops a running capture thread, closes the device and deletes the
    // driver object; clears the pointers, the drive list and the device
    // names; m_Kind becomes 0. Returns 1.
    int32_t DestroySdkObject();
    void ReleaseCamera() { DestroySdkObject(); }

    // ---- capture and frames ------------------------------------------------
    // Family status; callers do not interpret it, except through
    // IsStartedAnswer.
    int32_t StartCapture();
    int32_t StopCapture();
    // True when `answer` of StartCapture means the camera streams (USB3-J5:
    // non-zero; every other family: 0).
    bool IsStartedAnswer(int32_t answer) const;
    // 0 when a single frame was started.
    int32_t TriggerSnapshot();
    // 0 when a frame was copied; the options go to the driver unchanged.
    int32_t GetFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind);
    int32_t GetSnapshotFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind);
    void SetTimeout(uint32_t milliseconds);
    float GetFrameRate();

    // ---- format, trigger and camera modes -----------------------------------
    int32_t SetExtTrigger(int32_t mode, int32_t option);
    // 0 applied; 1 or -1 refused. `ignored` is not used; `subtype` is the
    // 16-byte media subtype of kind 1 (null or all zero: kept).
    int32_t SetCaptureFormat(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode, int32_t ignored,
                             const uint8_t* subtype);
    int32_t Set16BitMode(int32_t on16);
    int32_t GetPixelClockMode();
    int32_t SetPixelClockMode(int32_t mode);
    int32_t SetMirrorH(int32_t on);
    int32_t SetMirrorV(int32_t on);
    int32_t SetHdrMode(int32_t mode);
    int32_t SetDefectPixelThreshold(int32_t value);
    // Cooler monitor in millivolts; -1 when not available.
    int32_t GetPeltierVoltage();
    // 1 when the column was stored.
    int32_t SetLineTagIndex(int32_t column);

    // ---- registers ------------------------------------------------------------
    // The register value; *ok (optional) becomes 1 on success, else 0.
    uint32_t Fpga_ReadRegister(uint32_t reg, int32_t* ok = nullptr);
    int32_t Fpga_WriteRegister(uint32_t reg, uint32_t value);
    uint32_t ReadSensorRegister(uint16_t address, int32_t* ok = nullptr);
    int32_t WriteSensorRegister(uint16_t address, uint32_t value);
    // The widest address and the widest value at that address that
    // WriteSensorRegister carries to a camera of the kind whole; 0 when the
    // kind takes no sensor writes.
    static uint32_t SensorWriteAddressMax(int32_t kind);
    static uint32_t SensorWriteValueMax(int32_t kind, uint32_t address);

    // ---- kind tests (1 or 0; 0 for every kind not listed) -------------------
    int32_t IsJ5Kind() const;
    int32_t IsInGaAsKind() const;
    int32_t IsKEZKind() const;
    int32_t IsUsb2InGaAsKind() const;
    int32_t HasExposureControl() const;
    int32_t HasRawImageMode() const;
    int32_t HasTriggerMode() const;
    int32_t HasHardwareMirror() const;
    int32_t HasDefectMask() const;
    int32_t SupportsRoi() const;
    int32_t IsDiskDriveKind() const;
    int32_t SupportsReconnectProbe() const;
    int32_t IsBinningScaledKind() const;
    int32_t HasTemperatureSensor();

    // ---- sizes and depths ------------------------------------------------
    int32_t GetSensorBitDepth() const;
    int32_t GetSensorWidth() const;   // 0 for kind 32 and codes outside 1-141
    int32_t GetSensorHeight() const;
    // The full frame as the program takes it; USB3-J5 kinds 18-21, 23, 25-31
    // and 49-74 ask their object (0 without one).
    int32_t GetDefaultWidth();
    int32_t GetDefaultHeight();
    // Colour-type byte 0-255 of the camera, -1 when unknown.
    int32_t GetColorType();
    // 1 monochrome, 0 colour (Bayer), -1 unknown.
    int32_t IsMonochromeSensor();

    // ---- lookups of the image window on its camera -------------------------
    // The sensor bit depth while the device of the "Device" setting is
    // present, else 16: the depth a picture file is opened at, so that
    // without a camera a 16-bit picture keeps all its bits.
    int32_t GetCameraBitDepth();
    // Significant bits of the 16-bit samples of the window's picture: those
    // of an opened picture file as it was opened (m_PictureDataBits), else
    // the sensor's.
    int32_t GetDataBitDepth() const;
    int32_t IsCameraInGaAs() const { return IsInGaAsKind(); }
    // 1 when the camera mirrors the image itself for MirrorH / MirrorV.
    int32_t GetHardwareMirrorH() const;
    int32_t GetHardwareMirrorV() const;
    // Whether the image must be flipped vertically in software.
    int32_t NeedSoftwareFlipV() const;
    // Whether the SubSample setting must be done in software.
    int32_t NeedSoftwareSubsample();

    // ---- identity and devices --------------------------------------------
    // One byte of the camera's identification memory; non-zero when read.
    int32_t ReadIdByte(uint16_t address, uint8_t* byte);
    // Non-zero when that device index exists for the kind.
    int32_t IsDevicePresent(int32_t index);
    // Bytes of the board memory (USB2 board kinds); non-zero when read.
    int32_t ReadBoardBlock(int32_t device, int32_t addressWidth, uint16_t address, int32_t length,
                           uint8_t* destination);
    // The identification text, at most 31 characters and terminated, into
    // 32 bytes: 1 when read (also when empty), 0 when the first read failed
    // or the kind has none; the destination changes only for a non-empty text.
    int32_t ReadSerialNumber(char* destination);
    // 1 when the kind's layout was filled.
    int32_t GetBoardInfo(FIRMWAREINFO* info);
    // Device indexes of the kind; 1 or 0 for the disk-drive kinds.
    int32_t EnumerateDevices();
    // The opened device's index; -1 when none.
    int32_t GetDeviceIndex();
    // Non-zero when the driver found its device gone: the unit must be
    // opened again before it can stream. 0 where the driver cannot tell.
    int32_t IsDeviceLost();
    // Non-zero when unit `index` of the kind is attached now, as the
    // family's devices show it (looked at, not opened for use): the USB2
    // units tagged with the model's device base, the disks reading as the
    // camera, the ROIC boards. 0 for other families.
    int32_t IsUnitAttached(int32_t index);

    // ---- exposure in the camera's unit ------------------------------------
    int32_t SetExposureTime(uint32_t value);
    uint32_t GetExposureTime();
    uint32_t GetExposureTimeMin();
    uint32_t GetExposureTimeMax();
    uint32_t GetDefaultExposureTime();

    // ---- exposure in seconds (USB3-J5 kinds and kind 22) -------------------
    int32_t IsExposureTimeSecSupported();
    int32_t SetExposureTimeSec(double seconds);
    // Non-zero when read; *seconds is left alone otherwise.
    int32_t GetExposureTimeSec(double* seconds);
    double GetExposureTimeSecMin();  // 0.0 when not available
    double GetExposureTimeSecMax();

    // ---- global gain --------------------------------------------------------
    int32_t SetGlobalGain(uint32_t value);
    uint32_t GetGlobalGain();
    uint32_t GetGlobalGainMin();
    uint32_t GetGlobalGainMax();
    uint32_t GetDefaultGlobalGain();

    // ---- colour-channel gains -------------------------------------------------
    int32_t SetColorGainR(uint32_t value);
    int32_t SetColorGainG1(uint32_t value);
    int32_t SetColorGainG2(uint32_t value);
    int32_t SetColorGainB(uint32_t value);
    uint32_t GetColorGainR();
    uint32_t GetColorGainG1();
    uint32_t GetColorGainG2();
    uint32_t GetColorGainB();
    uint32_t GetColorGainMinR();
    uint32_t GetColorGainMinG1();
    uint32_t GetColorGainMinG2();
    uint32_t GetColorGainMinB();
    uint32_t GetColorGainMaxR();
    uint32_t GetColorGainMaxG1();
    uint32_t GetColorGainMaxG2();
    uint32_t GetColorGainMaxB();
    uint32_t GetDefaultColorGainR();
    uint32_t GetDefaultColorGainG1();
    uint32_t GetDefaultColorGainG2();
    uint32_t GetDefaultColorGainB();

    // ---- cooler -------------------------------------------------------------
    // Switches the cooler (USB3-J5) or sets its voltage (USB2 kinds 3, 4, 6
    // and 17); 0 for every other kind.
    int32_t SetPeltier(int32_t value);

private:
    enum class CHANNEL : int32_t { R, G1, G2, B };

    // The USB3-J5 object when the kind is a USB3-J5 kind and the object
    // exists: every dispatching operation asks it first.
    CRadUvaU3J5Base* ServingJ5() const;
    // The USB2 / USB3 disk object when the kind is one of `kinds` and the
    // object exists.
    CZCMSdkLib* ServingUsb2(const KindSet& kinds) const;
    CRadUvaUSB3Lib* ServingUsb3Disk() const;
    // The USB2 object when the kind is a USB2 kind.
    CZCMSdkLib* ServingUsb2Family() const;
    // The USB2 object as a KEZ board model when the kind is one of `kinds`.
    CZCMSdkLibKEZ* ServingKEZ(const KindSet& kinds) const;

    int32_t ReadColorTypeByte(uint8_t* byte, bool monochromeQuery);
    void ClearDeviceLists();
    void FillBoardLayout(FIRMWAREINFO& info);
    int32_t EnumerateDiskDrives();
    double GetExposureTimeSecLimit(bool maximum);
    int32_t SetColorGain(CHANNEL channel, uint32_t value);
    uint32_t GetColorGain(CHANNEL channel);
    uint32_t GetColorGainMin();
    uint32_t GetColorGainMax(CHANNEL channel);
    uint32_t GetDefaultColorGain(CHANNEL channel);

private:
    // The published snapshot is swapped and copied under its own lock (a
    // pointer copy: workers never wait on a whole settings build).
    mutable std::mutex m_FrameSettingsLock;
    std::shared_ptr<const FRAMESETTINGS> m_FrameSettings{std::make_shared<const FRAMESETTINGS>()};
    std::shared_ptr<HISTOGRAMBUFFER> m_HistBuffer;  // under m_FrameSettingsLock
    std::atomic<uint64_t> m_HistogramRange{0};  // Min in the high half, Max in the low half
    std::atomic<int32_t> m_MonochromeSensor{-1};  // as ReadSensorType last read it
};
