/*
 * Passes the PK65 constants to CUsb2SchemeModel, which supplies the behaviour; its limits, 1668 x
 * 1248, exceed the full 1600 x 1200.
 */
#include "drivers/usb2/RadUvaPK65Sdk.h"

namespace {

constexpr SCHEMEMODEL kPK65Model{
    .name = "PK65", .deviceBase = "RUvoPK65", .kind = SCHEMEKIND::PK65, .fullWidth = 1600, .fullHeight = 1200,
    .limitWidth = 1668, .limitHeight = 1248, .maxMode = 2, .unpack = USB2_UNPACK::Identity, .alternate = true,
};

}  // namespace

CRadUvaPK65Sdk::CRadUvaPK65Sdk() : CUsb2SchemeModel(kPK65Model) {}
