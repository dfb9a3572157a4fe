/*
 * Passes the YP34 constants to CUsb2SchemeModel, which supplies the behaviour; its limits equal
 * the full 1600 x 1200.
 */
#include "drivers/usb2/RadUvaYP34Sdk.h"

namespace {

constexpr SCHEMEMODEL kYP34Model{
    .name = "YP34", .deviceBase = "VIruRA96", .kind = SCHEMEKIND::YP34, .fullWidth = 1600, .fullHeight = 1200,
    .limitWidth = 1600, .limitHeight = 1200, .maxMode = 3, .unpack = USB2_UNPACK::Identity, .alternate = true,
};

}  // namespace

CRadUvaYP34Sdk::CRadUvaYP34Sdk() : CUsb2SchemeModel(kYP34Model) {}
