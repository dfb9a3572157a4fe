/*
 * Hands the RP24 constants to CUsb2Cmos8Model; the second size pair, 1280 x 1024, is below the
 * first.
 */
#include "drivers/usb2/RadUvaRP24Sdk.h"

namespace {

constexpr CMOS8MODEL kRP24Model{"RadUvaRP24", CMOS8FAMILY::RP24, 2048, 1536, 1280, 1024, USB2_UNPACK::Identity,
                           CMOS8ACCESS::CheckedFrom5, USB2PROGRAMME::CAll, true, false, 1049};

}  // namespace

CRadUvaRP24Sdk::CRadUvaRP24Sdk() : CUsb2Cmos8Model(kRP24Model) {}
