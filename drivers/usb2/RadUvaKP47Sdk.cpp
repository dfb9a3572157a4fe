/*
 * Supplies the KP47's constants to the shared 8-bit CMOS base class.
 */
#include "drivers/usb2/RadUvaKP47Sdk.h"

namespace {

// Both size pairs are equal, so swapping the pairs would go unnoticed.
constexpr CMOS8MODEL kKP47Model{"RUvo47KP", CMOS8FAMILY::KP47, 1600, 1200, 1600, 1200, USB2_UNPACK::Identity,
                           CMOS8ACCESS::Checked, USB2PROGRAMME::B, false, false, 1049};

}  // namespace

CRadUvaKP47Sdk::CRadUvaKP47Sdk() : CUsb2Cmos8Model(kKP47Model) {}
