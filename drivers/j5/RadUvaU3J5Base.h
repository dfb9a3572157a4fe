#pragma once
// The USB3-J5 camera behind the FX3 bridge: the operations that the camera
// access layer calls on the object of a USB3-J5 kind. The exposure is in
// microseconds, or in seconds in the seconds group.
#include <cstdint>

class CRadUvaU3J5Base {
public:
    CRadUvaU3J5Base() = default;
    virtual ~CRadUvaU3J5Base();
    CRadUvaU3J5Base(const CRadUvaU3J5Base&) = delete;
    CRadUvaU3J5Base& operator=(const CRadUvaU3J5Base&) = delete;

    // ---- device -----------------------------------------------------------------
    // Creates the FX3 device object on the given driver interface (16 bytes),
    // or on the default one when null, after releasing a previous one; 1.
    virtual int32_t CreateDevice(const uint8_t* interfaceId) = 0;
    // Entries of the shared FX3 device table (productId 0) or its usable
    // entries of that product id; 0 without a device object.
    virtual int32_t GetDeviceCount(uint16_t productId) = 0;
    virtual int32_t SetProductId(uint16_t productId) = 0;  // 1
    // Stops capture and opens the index-th device of the product id; 0 or -1.
    virtual int32_t SelectAndOpen(int32_t index) = 0;
    virtual int32_t IsDevicePresent(int32_t index) = 0;
    virtual int32_t GetOpenedInstance() = 0;
    virtual int32_t GetMaxDeviceCount() = 0;  // 32

    // ---- capture ------------------------------------------------------------------
    // Mode 0 continuous, 2 one triggered frame; 1 started, 0 failed.
    virtual int32_t StartCapture(int32_t mode) = 0;
    virtual int32_t StopCapture(int32_t mode) = 0;
    virtual void SetFrameTimeout(uint32_t milliseconds) = 0;
    // 1 error, 2 time-out or no newer frame, 3 a newer frame.
    virtual int32_t WaitForFrame(uint32_t milliseconds) = 0;
    // Copies the newest frame and marks it taken; 0.
    virtual int32_t GetLatestFrame(void* buffer, int32_t color, int32_t autoWhite, int32_t outputKind,
                                   int32_t reserved) = 0;
    virtual float GetMeasuredFrameRate() = 0;
    virtual int32_t SetBitDepth(int32_t on16) = 0;
    virtual int32_t CheckColorModeA(int32_t mode) = 0;
    virtual int32_t CheckColorModeB(int32_t mode) = 0;
    virtual int32_t SetPixelClockMode(int32_t mode) = 0;
    virtual int32_t GetPixelClockMode(int32_t* mode) = 0;
    // Non-zero when accepted.
    virtual int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) = 0;
    virtual int32_t SetMirrorH(int32_t on) = 0;
    virtual int32_t SetMirrorV(int32_t on) = 0;
    virtual int32_t SetExtTrigger(int32_t mode, int32_t option) = 0;

    // ---- identity and size ----------------------------------------------------------
    // One EEPROM byte; non-zero on success.
    virtual int32_t ReadEeprom(uint16_t address, uint8_t* byte) = 0;
    virtual int32_t GetMaxWidth() = 0;
    virtual int32_t GetMaxHeight() = 0;

    // ---- global gain ----------------------------------------------------------------------
    virtual int32_t SetGlobalGain(uint32_t value) = 0;
    virtual uint32_t GetGlobalGain() = 0;
    virtual uint32_t GetGlobalGainMin() = 0;
    virtual uint32_t GetGlobalGainMax() = 0;
    virtual uint32_t GetGlobalGainDefault() = 0;

    // ---- exposure in microseconds -------------------------------------------------------------
    virtual int32_t SetExposureTimeUs(uint32_t microseconds) = 0;
    virtual uint32_t GetExposureTimeUs() = 0;
    virtual uint32_t GetExposureTimeUsMin() = 0;
    virtual uint32_t GetExposureTimeUsMax() = 0;
    virtual uint32_t GetExposureTimeUsDefault() = 0;

    // ---- exposure in seconds; the getters return non-zero on success ------------------------------
    virtual int32_t IsExposureSecAvailable() = 0;
    virtual int32_t SetExposureSec(double seconds) = 0;
    virtual int32_t GetExposureSec(double* seconds) = 0;
    virtual int32_t GetExposureSecMin(double* seconds) = 0;
    virtual int32_t GetExposureSecMax(double* seconds) = 0;

    // ---- colour-channel gains: one range and one default for all channels ----------------------------
    virtual int32_t SetColorGainR(uint32_t value) = 0;
    virtual uint32_t GetColorGainR() = 0;
    virtual int32_t SetColorGainG1(uint32_t value) = 0;
    virtual uint32_t GetColorGainG1() = 0;
    virtual int32_t SetColorGainG2(uint32_t value) = 0;
    virtual uint32_t GetColorGainG2() = 0;
    virtual int32_t SetColorGainB(uint32_t value) = 0;
    virtual uint32_t GetColorGainB() = 0;
    virtual uint32_t GetColorGainMin() = 0;
    virtual uint32_t GetColorGainMax() = 0;
    virtual uint32_t GetColorGainDefault() = 0;

    // ---- registers -------------------------------------------------------------------------------------
    // Sensor registers through the FPGA's I2C bridge; the read returns the
    // 16-bit value and sets *ok non-zero on success.
    virtual int32_t WriteSensorRegister(int32_t bus, uint16_t address, uint32_t value) = 0;
    virtual uint16_t ReadSensorRegister(int32_t bus, uint16_t address, int32_t* ok) = 0;
    // FPGA registers; the read sets *ok to 1 on success.
    virtual int32_t WriteFpgaRegister(uint8_t reg, uint8_t value) = 0;
    virtual uint8_t ReadFpgaRegister(uint8_t reg, int32_t* ok) = 0;

    // ---- camera modes ----------------------------------------------------------------------------------
    virtual int32_t SetHdrMode(int32_t mode) = 0;
    virtual int32_t IsHdrModeAvailable() = 0;
    virtual int32_t SetGlobalReset(int32_t value) = 0;
    virtual int32_t SetSensorTemperature(int32_t value) = 0;
    virtual int32_t SetDefectPixelCorrection(int32_t value) = 0;
    virtual int32_t SetDefectPixelThreshold(uint16_t value) = 0;
    virtual int32_t SetPeltier(int32_t value) = 0;
    virtual int32_t IsPeltierAvailable() = 0;
    virtual int32_t IsTemperatureAvailable() = 0;
    // Sensor temperature in degrees Celsius; non-zero when read.
    virtual int32_t GetTemperature(double* celsius) = 0;
    virtual int32_t IsSensorTempOffsetAvailable() = 0;
    // The sensor temperature offset kept in the camera's EEPROM, in degrees
    // Celsius; non-zero when read.
    virtual int32_t GetSensorTempOffset(double* celsius) = 0;
    virtual int32_t IsFpgaTemperatureAvailable() = 0;
    virtual int32_t GetFpgaTemperature(double* celsius) = 0;
    // 2 for an IMX535 sensor in its binning mode, else 0.
    virtual int32_t GetSensorModeCode() = 0;
};
