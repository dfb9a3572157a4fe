// CCameraContext: FPGA and sensor registers. Each model takes the address
// and the value at its own width: the table below narrows them before the
// call and the read value after it.
#include "camera/CameraContext.h"

#include "drivers/disk/RadUvaUSB3Lib.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/link/Usb2RegisterPath.h"

#include <algorithm>
#include <iterator>

namespace {

// ---- FPGA registers ------------------------------------------------------------------
constexpr KindSet kFpgaByteKinds = "3-8, 11, 12, 17, 22, 75-95";  // 8-bit values
// Kinds in neither set get a width of 0 below, which keeps them from reaching a USB2 model at all.
constexpr KindSet kFpgaWordKinds = "120-128";                      // 16-bit values
constexpr KindSet kJ5NoFpgaWriteKinds = "52";

// ---- sensor registers ----------------------------------------------------------------
// How the value reaches the model, and how it is read back.
enum class SENSORWRITE { Sensor, SensorWithOne, Timing, DiskRegister16, None };
enum class SENSORREAD { Sensor, DiskRegister16, None };

// Reading and writing have separate widths because they can differ on one model: kind 77 writes
// 8-bit addresses and 16-bit values but reads 16-bit addresses and 32-bit values.
struct SENSORWIDTH {
    KindSet kinds;
    int writeAddressBits;
    int readAddressBits;
    int writeValueBits;
    int readValueBits;
    SENSORWRITE write;
    SENSORREAD read;
};

// The search takes the first row that has the kind; no kind is in two rows, so their order is
// free. A row with None still serves the other direction, as for kind 34, which can be read but
// not written.
constexpr SENSORWIDTH kSensorWidths[] = {
    {"3, 4, 6, 75, 76, 78-80, 96-99, 102, 106, 120-124", 8, 8, 16, 16, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"7, 8, 11, 12", 8, 16, 16, 16, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"77", 8, 16, 16, 32, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"22", 16, 16, 8, 8, SENSORWRITE::SensorWithOne, SENSORREAD::Sensor},
    {"91, 92, 104", 16, 16, 8, 8, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"5, 17, 81-84, 100, 101, 105", 16, 16, 16, 16, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"85-87, 89, 90", 16, 16, 16, 32, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"88, 93-95, 114, 117, 118, 127, 128", 16, 16, 32, 32, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"125, 126", 16, 16, 16, 32, SENSORWRITE::Timing, SENSORREAD::Sensor},
    {"108, 110, 115, 116, 119", 16, 16, 32, 32, SENSORWRITE::Timing, SENSORREAD::Sensor},
    {"34", 16, 16, 16, 16, SENSORWRITE::None, SENSORREAD::Sensor},
    {"35", 16, 16, 16, 16, SENSORWRITE::None, SENSORREAD::DiskRegister16},
    {"36, 37", 16, 16, 16, 16, SENSORWRITE::Sensor, SENSORREAD::Sensor},
    {"38, 41", 16, 16, 16, 16, SENSORWRITE::Sensor, SENSORREAD::DiskRegister16},
    {"39, 40", 16, 16, 16, 16, SENSORWRITE::DiskRegister16, SENSORREAD::DiskRegister16},
    {"42-48", 16, 16, 16, 16, SENSORWRITE::Sensor, SENSORREAD::None},
};

constexpr uint32_t Mask(uint32_t value, int bits)
{
    // Shifting a 32-bit number by 32 is undefined, hence the separate case for full width. Higher
    // bits are dropped, not saturated: 0x1234 at 8 bits becomes 0x34.
    return bits >= 32 ? value : value & ((uint32_t(1) << bits) - 1u);
}

const SENSORWIDTH* SensorWidthOf(int32_t kind)
{
    const auto it = std::find_if(std::begin(kSensorWidths), std::end(kSensorWidths),
                                 [kind](const SENSORWIDTH& row) { return row.kinds.Has(kind); });
    return it == std::end(kSensorWidths) ? nullptr : &*it;
}

uint32_t Succeed(int32_t* ok, uint32_t value)
{
    if (ok)
        *ok = 1;
    return value;
}

}  // namespace

// ---- FPGA registers ------------------------------------------------------------------------

uint32_t CCameraContext::Fpga_ReadRegister(uint32_t reg, int32_t* ok)
{
    // Cleared first, so that each early return reports a failure. The value 0 alone is ambiguous,
    // since a register may really hold 0; only the flag tells the two apart. The flag pointer may
    // be null.
    if (ok)
        *ok = 0;
    if (CRadUvaU3J5Base* j5 = ServingJ5()) {
        int32_t flag = 0;
        const uint8_t value = j5->ReadFpgaRegister(uint8_t(reg), &flag);
        // A failed read ends here and does not go on to a USB2 model.
        return flag ? Succeed(ok, value) : 0;
    }
    const int bits = kFpgaByteKinds.Has(m_Kind) ? 8 : kFpgaWordKinds.Has(m_Kind) ? 16 : 0;
    CZCMSdkLib* usb2 = bits ? ServingUsb2Family() : nullptr;
    uint32_t value = 0;
    if (!usb2 || !usb2->ReadFpgaRegister(uint16_t(reg), &value))
        return 0;
    return Succeed(ok, Mask(value, bits));
}

int32_t CCameraContext::Fpga_WriteRegister(uint32_t reg, uint32_t value)
{
    // Kind 52 can read its FPGA registers but refuses each write with 0. The address and value are
    // cut to 8 bits for this object.
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return kJ5NoFpgaWriteKinds.Has(m_Kind) ? 0 : j5->WriteFpgaRegister(uint8_t(reg), uint8_t(value));
    const int bits = kFpgaByteKinds.Has(m_Kind) ? 8 : kFpgaWordKinds.Has(m_Kind) ? 16 : 0;
    CZCMSdkLib* usb2 = bits ? ServingUsb2Family() : nullptr;
    return usb2 ? usb2->WriteFpgaRegister(uint16_t(reg), Mask(value, bits)) : 0;
}

// ---- sensor registers ----------------------------------------------------------------------

uint32_t CCameraContext::ReadSensorRegister(uint16_t address, int32_t* ok)
{
    if (ok)
        *ok = 0;
    if (CRadUvaU3J5Base* j5 = ServingJ5()) {
        int32_t flag = 0;
        const uint16_t value = j5->ReadSensorRegister(0, address, &flag);
        return flag ? Succeed(ok, value) : 0;
    }
    const SENSORWIDTH* width = SensorWidthOf(m_Kind);
    if (!width)
        return 0;
    // Uses the read width, which may be wider than the write width: on kind 7 address 0x1F0 is
    // read as it is but written as 0xF0.
    const uint16_t narrowed = uint16_t(Mask(address, width->readAddressBits));
    uint32_t value = 0;
    int32_t read = 0;
    CZCMSdkLib* usb2 = ServingUsb2Family();
    CRadUvaUSB3Lib* disk = ServingUsb3Disk();
    // The USB2 model is preferred and the disk object comes second. With neither object, or with a
    // row of None, read stays 0 and the function reports failure.
    if (width->read == SENSORREAD::Sensor) {
        if (usb2)
            read = usb2->ReadSensorRegister(narrowed, &value);
        else if (disk)
            read = disk->ReadSensorRegister(narrowed, &value);
    } else if (width->read == SENSORREAD::DiskRegister16 && disk) {
        uint16_t word = 0;
        read = disk->ReadRegister16(narrowed, &word);
        value = word;
    }
    return read ? Succeed(ok, Mask(value, width->readValueBits)) : 0;
}

// Answers from the table alone, so it works for a kind without an open camera. Kind 76 gives 0xFF,
// kind 22 gives 0xFFFF, and a kind that cannot be written gives 0.
uint32_t CCameraContext::SensorWriteAddressMax(int32_t kind)
{
    const SENSORWIDTH* width = SensorWidthOf(kind);
    return width && width->write != SENSORWRITE::None ? Mask(0xFFFFFFFFu, width->writeAddressBits) : 0;
}

// WriteSensorRegister drops excess bits silently, so a caller can use this limit to check a value
// first. An address beyond the kind's range gives 0.
uint32_t CCameraContext::SensorWriteValueMax(int32_t kind, uint32_t address)
{
    const SENSORWIDTH* width = SensorWidthOf(kind);
    if (!width || width->write == SENSORWRITE::None || address > SensorWriteAddressMax(kind))
        return 0;
    const uint32_t mask = Mask(0xFFFFFFFFu, width->writeValueBits);
    // Timing registers can be narrower than the row says, depending on the address, so both masks
    // apply.
    return width->write == SENSORWRITE::Timing ? mask & Usb2TimingValueMask(address) : mask;
}

int32_t CCameraContext::WriteSensorRegister(uint16_t address, uint32_t value)
{
    if (CRadUvaU3J5Base* j5 = ServingJ5())
        return j5->WriteSensorRegister(0, address, value);
    const SENSORWIDTH* width = SensorWidthOf(m_Kind);
    if (!width)
        return 0;
    const uint16_t a = uint16_t(Mask(address, width->writeAddressBits));
    // On kind 22 a value of 0x1FF goes out as 0xFF, because the row allows 8 bits.
    const uint32_t v = Mask(value, width->writeValueBits);
    CZCMSdkLib* usb2 = ServingUsb2Family();
    CRadUvaUSB3Lib* disk = ServingUsb3Disk();
    // The row picks the member to call. Each case checks its own object, and a missing one gives 0
    // like a kind without writing.
    switch (width->write) {
    case SENSORWRITE::Sensor:
        return usb2 ? usb2->WriteSensorRegister(a, v) : disk ? disk->WriteSensorRegister(a, v) : 0;
    case SENSORWRITE::SensorWithOne:
        return usb2 ? usb2->WriteSensorRegister(a, v, 1) : 0;
    case SENSORWRITE::Timing:
        return usb2 ? usb2->WriteTimingRegister(a, v) : 0;
    case SENSORWRITE::DiskRegister16:
        return disk ? disk->WriteRegister16(a, uint16_t(v)) : 0;
    default:
        return 0;
    }
}
