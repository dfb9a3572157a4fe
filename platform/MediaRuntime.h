#pragma once
// Start-up and shut-down of the media framework used for video devices and
// recording.
bool MediaStartup();
void MediaShutdown();
