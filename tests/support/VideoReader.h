#pragma once
// Reads a video file back through the media framework's own demuxers and
// decoders (decodebin), independently of the program's writers: every frame
// as top-down BGR or BGRx rows with its time stamps, the stream's rate and
// the file's duration.
// Gives up after a bounded wait, so a broken file fails a test, never hangs it.
#include <cstdint>
#include <string>
#include <vector>

namespace zmtest {

struct VIDEOFRAME {
    std::vector<uint8_t> Pixels;  // top row first, rows Stride bytes apart
    int64_t Pts = -1;             // nanoseconds; -1 when unknown
    int64_t Duration = -1;
};

struct VIDEOCONTENT {
    bool Ok = false;      // the file was read to its end without an error
    std::string Error;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Stride = 0;
    int32_t RateNum = 0;  // frame rate as a fraction
    int32_t RateDen = 1;
    int64_t Duration = -1;  // nanoseconds, as the file tells a player; -1 when unknown
    std::vector<VIDEOFRAME> Frames;
};

// format: "BGR" or "BGRx".
VIDEOCONTENT ReadVideoFile(const std::string& path, const char* format, int timeoutSeconds = 60);

}  // namespace zmtest
