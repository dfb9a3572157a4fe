/*
 * Drives a converter box by opening it through the base class with one of two formats; register
 * reads go to the decoder, while register writes and picture settings are answered without
 * changing anything.
 */
#include "drivers/usb2/ZorCnvBoreSdk.h"

CZorCnvBoreSdk::CZorCnvBoreSdk(int32_t ringCount) : CZorCnvSdk(ringCount, "RU63", NoOpen{})
{
    // During construction this can only reach this class's Open; flag 1 takes the second format.
    CZorCnvBoreSdk::Open(0, 1);
}

CZorCnvBoreSdk::~CZorCnvBoreSdk() = default;

int32_t CZorCnvBoreSdk::ReadConverterRegister(int32_t reg, uint8_t* value)
{
    return ReadDecoder(reg, value, false);
}

int32_t CZorCnvBoreSdk::WriteConverterRegister(int32_t reg, uint8_t)
{
    return reg >= 0 && reg < ZORCNV_REGISTERS ? 1 : 0;
}

int32_t CZorCnvBoreSdk::Open(int32_t index, int32_t flag)
{
    return OpenWithFormat(index, kZorCnvBoreFormats[flag ? 1 : 0], false);
}

int32_t CZorCnvBoreSdk::Open(int32_t index)
{
    return Open(index, 0);
}

int32_t CZorCnvBoreSdk::SetVideoStandard(int32_t standard)
{
    return CZCMSdkLib::SetVideoStandard(standard);
}

int32_t CZorCnvBoreSdk::SetSamplingRate(int32_t)
{
    // The rate is ignored, and the control register read alone decides the result.
    uint8_t control = 0;
    return ReadConverterRegister(ZORCNV_REG_CONTROL, &control);
}

int32_t CZorCnvBoreSdk::SetBrightness(int32_t) { return 1; }
int32_t CZorCnvBoreSdk::SetContrast(int32_t) { return 1; }
int32_t CZorCnvBoreSdk::SetHue(int32_t) { return 1; }
int32_t CZorCnvBoreSdk::SetSaturation(int32_t) { return 1; }
