/*
 * Accepts only the windows listed in kWindows. SetROI rounds the request, looks for an exact
 * match, writes that row's timing set to the FPGA, restarts the head and the stream, and records
 * the window. A request that matches no row returns 0 before any of this.
 */
#include "drivers/j5/sensors/SensorQ57ZELT.h"

#include "drivers/j5/sensors/SensorRegionMath.h"

#include <iterator>

namespace {

// One accepted window and its FPGA timing set, in the order written.
struct Q57WINDOW {
    int32_t X, Y, Width, Height;
    uint8_t Values[20];  // 68, 69, 84, 85, 76, 77, 131, 132, 137, 135, 64, 65, 80, 81, 72, 73, 138, 136, 143 (global), 143 (rolling)
};

constexpr uint8_t kRegisters[19] = {68, 69, 84, 85, 76, 77, 131, 132, 137, 135, 64, 65, 80, 81, 72, 73, 138, 136, 143};
constexpr int32_t kShutterIndex = 18;

// The two smaller windows are centred in the 640 x 512 array: (640 - 320) / 2 is 160 and (512 -
// 240) / 2 is 136.
constexpr Q57WINDOW kWindows[] = {
    {0, 0, 640, 512, {128, 2, 128, 2, 40, 0, 57, 48, 79, 0, 0, 2, 0, 2, 0, 0, 127, 0, 99, 99}},
    {160, 136, 320, 240, {64, 1, 64, 1, 24, 0, 12, 40, 39, 21, 240, 0, 240, 0, 0, 0, 59, 34, 3, 99}},
    {240, 196, 160, 120, {160, 0, 64, 1, 24, 0, 12, 40, 19, 39, 120, 0, 120, 0, 0, 0, 29, 49, 3, 99}},
};

const Q57WINDOW* FindWindow(const SENSORWINDOW& window)
{
    for (const Q57WINDOW& w : kWindows) {
        if (w.X == window.x && w.Y == window.y && w.Width == window.width && w.Height == window.height)
            return &w;
    }
    return nullptr;
}

}  // namespace

int32_t CSensorQ57ZELT::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t)
{
    const SENSORWINDOW w = RoundedWindow(x, width, y, height, 4);
    if (!FitsArray(w))
        return 0;
    // Starts as global, which holds unless GetShutterMode stores another value.
    int32_t shutter = 0;
    GetShutterMode(&shutter);
    const Q57WINDOW* window = FindWindow(w);
    if (!window)
        return 0;
    if (CControllerBase* c = m_Controller) {
        for (int32_t i = 0; i < int32_t(std::size(kRegisters)); ++i) {
            // Only register 143 depends on the shutter: index 18 moves on to 19 when rolling, so
            // the 320 x 240 window gets 99 instead of 3.
            const bool rolling = i == kShutterIndex && shutter != 0;
            c->WriteFpgaRegister(kRegisters[i], window->Values[rolling ? i + 1 : i]);
        }
        RestartHead();
        PulseStreamRestart();
    }
    // The geometry is stored even without a controller.
    m_Geometry.m_RoiX = window->X;
    m_Geometry.m_RoiY = window->Y;
    m_Geometry.m_RoiWidth = window->Width;
    m_Geometry.m_RoiHeight = window->Height;
    // Joins the low and high bytes sent to registers 84 and 85: 128 and 2 give 640, while 64 and 1
    // give 320 for both smaller windows.
    m_Geometry.m_LineLength = window->Values[2] | window->Values[3] << 8;
    return 1;
}
