#pragma once
// The QH28-KEZ camera, 4608 x 3288, the base of the kind-83 model: the
// RK64-KEZ shape with its own start-up (a reset pulse on FPGA register 6,
// the clock from the kept selection, the sensor's sequencer of 167 words of
// which the code is given seven, the rest from "QH28-KEZ-sequencer.txt"),
// its own window numbers, and FPGA access that the kind-83 model also runs
// on a handle it holds. Construction opens no unit.
#include "drivers/kez/RadUvaRK64KEZSdk.h"

class CRadUvaQH28KEZSdk : public CRadUvaRK64KEZSdk {
public:
    CRadUvaQH28KEZSdk();

    // The FPGA paths opened and closed around one transfer: 1 on success.
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override;
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override;
    // The same transfers on an open handle: the USB2_ERROR; a failed read
    // leaves 0.
    static int32_t TransferFpgaRead(HUSB2 handle, uint8_t reg, uint8_t* value);
    static int32_t TransferFpgaWrite(HUSB2 handle, uint8_t reg, uint8_t value);

    // Keeps the clock selection (0, 1 or 2) for the next start-up; 1.
    int32_t SetClockSelection(uint8_t selection);
    uint8_t GetClockSelection() const { return m_ClockSelection; }
    // The start-up with the kept clock selection.
    void InitSensorSequence();
    // The mirror flag only; 0.
    int32_t SetMirrorH(int32_t on) override;

    // The sequencer's file: "QH28-KEZ-sequencer.txt", words named by address.
    static constexpr const char* kSequencerProgramme = "sequencer";
    static constexpr uint32_t kSequencerFirst = 0x3D00;
    static constexpr size_t kSequencerWords = 167;

protected:
    // Reads the clock selection back from the sensor, then starts it.
    void InitSensor() override;

private:
    void WriteSequencer();
    uint8_t m_ClockSelection = 0;
};
