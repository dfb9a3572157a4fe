/*
 * Supplies the HN72's constants to the shared 16-bit CMOS base class, which brings the behaviour.
 */
#include "drivers/usb2/RadUvaHN72Sdk.h"

namespace {

// Designators must keep the order in which CMOS16MODEL declares its members.
constexpr CMOS16MODEL kHN72Model{
    .name = "HN72", .deviceBase = "RUvoHN72", .kind = CMOS16KIND::HN72, .fullWidth = 3664, .fullHeight = 2748,
    .maxMode = 3, .unpack = USB2_UNPACK::Identity, .gainMark = 0x1080, .gainDefault = 64, .colorGainDefault = 0,
};

}  // namespace

CRadUvaHN72Sdk::CRadUvaHN72Sdk() : CUsb2Cmos16Model(kHN72Model) {}
