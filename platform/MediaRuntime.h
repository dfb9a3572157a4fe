#pragma once
// Start-up and shut-down of the media framework used for video devices and
// recording.
bool MediaStartup();
void MediaShutdown();
// True between a successful start-up and the shut-down: the media framework
// may be called.
bool MediaAvailable();
