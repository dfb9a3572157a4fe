/*
 * Passes the QP32 constants to CUsb2Cmos16Model, which supplies the behaviour; global and colour
 * gain share a default of 32.
 */
#include "drivers/usb2/RadUvaQP32Sdk.h"

namespace {

constexpr CMOS16MODEL kQP32Model{
    .name = "QP32", .deviceBase = "RUvo32QP", .kind = CMOS16KIND::QP32, .fullWidth = 3488, .fullHeight = 2616,
    .maxMode = 20, .unpack = USB2_UNPACK::Twelve, .gainMark = 0x1000, .gainDefault = 32, .colorGainDefault = 32,
};

}  // namespace

CRadUvaQP32Sdk::CRadUvaQP32Sdk() : CUsb2Cmos16Model(kQP32Model) {}
