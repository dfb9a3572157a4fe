#pragma once
// The interface through which the sensor drivers reach the buses behind a
// camera's bridge: the FPGA register file, the I2C master, the auxiliary
// device and the EEPROM. Every operation of the base answers 0 and does
// nothing; the camera device implements them.
#include <cstdint>

class CControllerBase {
public:
    virtual ~CControllerBase() = default;
    virtual int32_t ReservedController1() { return 0; }
    virtual int32_t ReleaseDevice() { return 0; }
    virtual int32_t SelectDevice(int32_t) { return 0; }
    virtual int32_t ReadFpgaRegister16(uint16_t*) { return 0; }
    virtual int32_t ReadDeviceStatus(uint8_t*) { return 0; }
    virtual int32_t SendVendorCommandCC() { return 0; }
    // Bus addresses are 8-bit write addresses; counts at most 64 bytes; the
    // time-out is taken and not used.
    virtual int32_t I2cWrite(uint8_t, const uint8_t*, int32_t, uint32_t) { return 0; }
    virtual int32_t I2cRead(uint8_t, uint8_t*, int32_t, uint32_t) { return 0; }
    virtual int32_t WriteVendorD0(uint16_t, uint32_t) { return 0; }
    virtual int32_t ReadVendorD1(uint16_t, uint16_t*) { return 0; }
    virtual int32_t WriteVendor3E(uint16_t, uint16_t) { return 0; }
    virtual int32_t ReadVendor3F(uint16_t, uint32_t*) { return 0; }
    virtual int32_t WriteFpgaRegister(uint8_t, uint8_t) { return 0; }
    virtual int32_t ReadFpgaRegister(uint8_t, uint8_t*) { return 0; }
    virtual int32_t WriteAuxDevice(uint8_t, uint8_t) { return 0; }
    virtual int32_t ReadAuxDevice(uint8_t, uint8_t*) { return 0; }
    virtual int32_t WriteEeprom(uint16_t, uint8_t) { return 0; }
    virtual int32_t ReadEeprom(uint16_t, uint8_t*) { return 0; }
    virtual int32_t AbortPipe() { return 0; }
    // Up to 31 characters and the NUL into a buffer of 32.
    virtual int32_t GetSerialNumber(char16_t*) { return 0; }
};
