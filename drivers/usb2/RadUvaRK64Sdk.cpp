/*
 * Passes the RK64 constants to CUsb2Cmos16Model, which supplies the behaviour; global and colour
 * gain share a default of 64.
 */
#include "drivers/usb2/RadUvaRK64Sdk.h"

namespace {

constexpr CMOS16MODEL kRK64Model{
    .name = "RK64", .deviceBase = "RUvo64RK", .kind = CMOS16KIND::RK64, .fullWidth = 3840, .fullHeight = 2748,
    .maxMode = 20, .unpack = USB2_UNPACK::Twelve, .gainMark = 0x1100, .gainDefault = 64, .colorGainDefault = 64,
};

}  // namespace

CRadUvaRK64Sdk::CRadUvaRK64Sdk() : CUsb2Cmos16Model(kRK64Model) {}
