#pragma once
// The head that takes its exposure, gain and several FPGA settings as text
// commands on a small console: characters go out and come back one at a
// time through its sensor register 0.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorY87REDE : public CSensorBase {
public:
    CSensorY87REDE(CControllerBase* controller, uint8_t busAddress);

    // FPGA register 255 reads 4.
    int32_t IsSensorPresent() override;
    // The 2048 x 1024 region; its answer.
    int32_t InitSensor() override;
    // Stores the rectangle as given; 1.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;

    // The handshake: FPGA 255 := 4 until it reads 4, the identification
    // "n", FPGA 60 := 2, then "x -c"; 1 when the head answered both.
    int32_t ConnectSerialConsole() override;
    // One reply line (its length, 0 for none); at most `size` bytes of it
    // copied to buffer.
    int32_t ReadSerialConsole(char* buffer, int32_t size) override;
    // Drops a waiting reply, then sends up to `length` characters (to the
    // first zero byte), 10 ms apart; the result of the last character write.
    int32_t WriteSerialConsole(const char* text, int32_t length) override;
    // Sends the command and reads lines until the expected reply (or
    // "OK\r\n" when none is given) comes: 1. "NG\r\n" sends it again, up to
    // `limit` times; 60 s after the first send, or when the resends are used
    // up, 0.
    int32_t SendConsoleCommand(int32_t limit, const char* command, int32_t length, const char* expected,
                               int32_t expectedLength);
    // A head FPGA register written through the console, after entering the
    // console's debug mode once per head object; 1 when the head confirmed.
    int32_t WriteFpgaViaConsole(uint32_t reg, uint32_t value);
    // The gain (at most the maximum) through the console; recorded when the head confirms.
    int32_t SetGlobalGain(int32_t gain) override;

    // The console accepted the debug-mode command.
    int32_t m_DebugMode = 0;

    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t SetExposureTime(int32_t exposure) override;
    // ---- trigger and modes (SensorHeadModes.cpp) ----
    // Head FPGA 48 through the console, then the 60 = 0, 1 strobe; 1.
    int32_t SetExtTrigger(int32_t mode) override;
private:
    int32_t EnterDebugMode();
};
