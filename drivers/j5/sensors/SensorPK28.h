#pragma once
// The the HD converter head, commanded by text frames over I2C.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorPK28 : public CSensorBase {
public:
    CSensorPK28(CControllerBase* controller, uint8_t busAddress);
    int32_t AccessBoardRegister(int32_t function, void* data) override;

private:
    int32_t SendCommand(const uint8_t* command);
    int32_t ReadReply(uint8_t* reply);
};
