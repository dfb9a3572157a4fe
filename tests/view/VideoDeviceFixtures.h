#pragma once
// Image windows live on simulated video devices (kind 1): camera 0 set up
// with a real capture object over the test devices, and the colours of the
// two-colour test picture.
#include "tests/view/CaptureFixtures.h"

#include <cstdint>
#include <string>

namespace zmtest {

// A test picture of width x height, BGR: its top half red, its bottom half
// blue, live at 60 frames a second.
std::string TwoColourSource(int32_t width, int32_t height);
std::string BgrCaps(int32_t width, int32_t height);

// Colour names of a BGR pixel: 'r' red, 'b' blue, 'k' black, '?' other.
char ColourAt(const CDibImage& image, int32_t x, int32_t pictureRow);

// Camera 0 as a video device of "Size.EH" x "Size.EV" = width x height,
// colour, live, device 0, with a capture object of its own.
void SetUpVideoCamera(int32_t width, int32_t height);

// A window on camera 0's video device, with a watchdog.
class VideoWindowTest : public CaptureWindowTest {
protected:
    // Installs one test device delivering a two-colour picture of
    // sampleWidth x sampleHeight and sets camera 0 up for width x height.
    void SetUpDevice(int32_t sampleWidth, int32_t sampleHeight, int32_t width, int32_t height);
    // Waits until the window handled count frames since its start.
    bool WaitForFrames(int64_t count);
    // A copy of the window's still image (the last processed frame).
    CDibImage Still();
};

}  // namespace zmtest
