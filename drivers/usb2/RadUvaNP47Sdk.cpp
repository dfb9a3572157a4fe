/*
 * Supplies the NP47's constants to the shared 8-bit CMOS base class.
 */
#include "drivers/usb2/RadUvaNP47Sdk.h"

namespace {

// The last value is 0 here, against 1049 for the HN78 and KP47.
constexpr CMOS8MODEL kNP47Model{"RUvo47NP", CMOS8FAMILY::NP47, 2048, 1536, 2048, 1536, USB2_UNPACK::Ten,
                           CMOS8ACCESS::Checked, USB2PROGRAMME::C, false, false, 0};

}  // namespace

CRadUvaNP47Sdk::CRadUvaNP47Sdk() : CUsb2Cmos8Model(kNP47Model) {}
