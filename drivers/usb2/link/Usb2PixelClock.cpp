#include "drivers/usb2/link/Usb2PixelClock.h"

int32_t Usb2SetPixelClock(CUsb2Unit& unit, int32_t flag)
{
    return Usb2Exchange(unit, [&](HUSB2 handle) {
        USB2_COMMAND_BLOCK block;
        block.bytes[0] = USB2_CMD_SET_CLOCK;
        block.bytes[1] = flag != 0 ? 1 : 0;
        return Usb2Send(handle, block);
    });
}

int32_t Usb2GetPixelClock(CUsb2Unit& unit, int32_t* mode)
{
    USB2_COMMAND_BLOCK block;
    bool sent = false;
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(
        unit,
        [&](HUSB2 handle) {
            block.bytes[0] = USB2_CMD_GET_CLOCK;
            return Usb2Ask(handle, block, 0, &sent);
        },
        0, &status);
    if (!sent || status != USB2_OK || !mode)
        return 0;
    *mode = block.bytes[0] != 0 ? 1 : 0;
    return 1;
}
