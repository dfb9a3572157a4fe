/*
 * Hands the QH32 constants to CUsb2Cmos8Model, which supplies the behaviour, since the class
 * overrides nothing.
 */
#include "drivers/usb2/RadUvaQH32Sdk.h"

namespace {

constexpr CMOS8MODEL kQH32Model{"RUvo32QH", CMOS8FAMILY::QH32, 2592, 1944, 2592, 1944, USB2_UNPACK::Twelve,
                           CMOS8ACCESS::Plain, USB2PROGRAMME::D, false, false, 0};

}  // namespace

CRadUvaQH32Sdk::CRadUvaQH32Sdk() : CUsb2Cmos8Model(kQH32Model) {}
