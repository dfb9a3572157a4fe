#pragma once
// Simulated video devices: an in-process device provider of the media
// framework that lists the devices a test sets, each with the formats it
// offers and a live test-picture source behind it. Installing it lowers the
// machine's own providers so that only these devices are listed.
#include <string>
#include <vector>

namespace zmtest {

struct TESTVIDEODEVICE {
    std::string Name;
    std::string Caps = "video/x-raw,format=BGR,width=320,height=240,framerate=30/1";
    // Pipeline description of what the device delivers; its output is
    // restricted by the capture object's format choice.
    std::string Source = "videotestsrc is-live=true pattern=ball";
};

// Starts the media framework if needed, registers the provider once and
// makes these the listed devices.
void InstallTestVideoDevices(std::vector<TESTVIDEODEVICE> devices);
// Every simulated device that delivers stops: its source ends the stream,
// as a device that stops sending frames; the program is not told.
void StopTestVideoDevices();
// Caps text of n formats of distinct sizes (width 16 + 2i, height 16).
std::string ManyFormatsCaps(int count);

}  // namespace zmtest
