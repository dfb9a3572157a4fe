#pragma once
// The colour line sensor commanded by 8-byte frames in FPGA registers.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorRK94 : public CSensorBase {
public:
    CSensorRK94(CControllerBase* controller, uint8_t busAddress);
    // Not offered, but answered with the FPGA die temperature (FPGA 142/143).
    int32_t GetTemperature(double* celsius) override;
    int32_t InitSensor() override;
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t WriteSensorRegisterAlt(uint32_t code, uint64_t payload) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;

    // ---- window in frame memory ---------------------------------------------------------------
    // x, width multiples of 16, y, height even; the frame and slot sizes,
    // the slot count and the window; the exposure again.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    uint64_t m_TransferSize = 0;  // frame bytes, rounded up to 16384
    uint64_t m_BufferFrames = 0;  // frame slots in the head's memory

    int32_t m_BytesPerPixel = 1;  // from FPGA register 110 at initialisation
    int32_t m_Work1 = 0x0EAE9340;
    int32_t m_Work2 = 4;
    int32_t m_Work3 = 0;
    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // ---- trigger and modes (SensorHeadModes.cpp) ----
    // A non-zero mode needs trigger option 1; the mode is kept when the head took it.
    int32_t SetExtTrigger(int32_t mode) override;
    int32_t GenerateTriggerSignal() override;
    // The bank registers read, then the head's calibration run until the
    // device reports a status (up to 1000 rounds 20 ms apart).
    void ReadFpgaRegisterBank() override;
};
