#pragma once
// The video formats a video device offers, as the capture object keeps them:
// width, height and a 16-byte format id built from the format's four-character
// code ({code}-0000-0010-8000-00AA00389B71, the layout of the stored
// "video subtype" of a camera).
#include <cstdint>

typedef struct _GstCaps GstCaps;
typedef struct _GstStructure GstStructure;

constexpr int32_t CAPTURE_MAX_FORMATS = 256;

struct CAPTUREFORMAT {
    int32_t Width = 0;
    int32_t Height = 0;
    uint8_t Subtype[16] = {};
};

// The 16-byte id of a four-character code.
void SubtypeFromFourcc(uint32_t fourcc, uint8_t subtype[16]);
// The four-character code of an id made by SubtypeFromFourcc; 0 for any other id.
uint32_t FourccFromSubtype(const uint8_t subtype[16]);
bool SameFormat(const CAPTUREFORMAT& a, int32_t width, int32_t height, const uint8_t subtype[16]);

// The format of one caps structure: raw video with a fixed format, or JPEG
// ("MJPG"), with fixed positive width and height. False for anything else.
bool FormatFromStructure(const GstStructure* structure, CAPTUREFORMAT& format);
// Fills the table from the caps in the order offered, one entry per format
// (other frame rates of a format are not repeated), at most capacity entries;
// returns the count.
int32_t ReadFormatTable(const GstCaps* caps, CAPTUREFORMAT* table, int32_t capacity);
// Caps that select exactly this format (any frame rate).
GstCaps* CapsForFormat(const CAPTUREFORMAT& format);
// True for the JPEG id.
bool IsJpegSubtype(const uint8_t subtype[16]);
