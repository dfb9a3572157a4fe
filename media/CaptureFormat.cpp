/*
 * Translates between GStreamer caps and the capture object's format entries. On the way in, a caps
 * structure becomes a size and a 16-byte id widened from a four-character code, and repeats are
 * dropped. On the way out, the code is taken back from the id and looked up as a GStreamer format
 * name. Codes GStreamer has not registered are made up from the name by one helper, which both
 * directions use so that they agree.
 */
#include "media/CaptureFormat.h"

#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>

namespace {

// Bytes 4 to 15 shared by every id made from a four-character code.
constexpr uint8_t kFourccTail[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                     0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kJpegFourcc = GST_MAKE_FOURCC('M', 'J', 'P', 'G');

// A raw format without a registered code gets the first four characters of
// its name, padded with spaces ("BGR ", "RGBx").
uint32_t FourccOfRawFormat(const char* name)
{
    const uint32_t code = gst_video_format_to_fourcc(gst_video_format_from_string(name));
    if (code != 0)
        return code;
    char chars[4] = {' ', ' ', ' ', ' '};
    for (int i = 0; i < 4 && name[i]; ++i)
        chars[i] = name[i];
    return GST_MAKE_FOURCC(chars[0], chars[1], chars[2], chars[3]);
}

bool FixedPositive(const GstStructure* structure, const char* field, int32_t& value)
{
    // The integer read fails for a range or list as well as for a missing field, so a structure
    // that leaves its size open is rejected here.
    gint read = 0;
    if (!gst_structure_get_int(structure, field, &read) || read <= 0)
        return false;
    value = read;
    return true;
}

bool InTable(const CAPTUREFORMAT* table, int32_t count, const CAPTUREFORMAT& format)
{
    for (int32_t i = 0; i < count; ++i)
        if (SameFormat(table[i], format.Width, format.Height, format.Subtype))
            return true;
    return false;
}

}  // namespace

void SubtypeFromFourcc(uint32_t fourcc, uint8_t subtype[16])
{
    // Lowest byte first: MJPG is stored as 4D 4A 50 47, the order in which its letters are read.
    for (int i = 0; i < 4; ++i)
        subtype[i] = uint8_t(fourcc >> (8 * i));
    std::memcpy(subtype + 4, kFourccTail, sizeof kFourccTail);
}

uint32_t FourccFromSubtype(const uint8_t subtype[16])
{
    // Zero stands for "no code": an id with another tail was not made from one.
    if (std::memcmp(subtype + 4, kFourccTail, sizeof kFourccTail) != 0)
        return 0;
    return uint32_t(subtype[0]) | uint32_t(subtype[1]) << 8 | uint32_t(subtype[2]) << 16 |
           uint32_t(subtype[3]) << 24;
}

bool SameFormat(const CAPTUREFORMAT& a, int32_t width, int32_t height, const uint8_t subtype[16])
{
    return a.Width == width && a.Height == height && std::memcmp(a.Subtype, subtype, 16) == 0;
}

bool IsJpegSubtype(const uint8_t subtype[16])
{
    return FourccFromSubtype(subtype) == kJpegFourcc;
}

bool FormatFromStructure(const GstStructure* structure, CAPTUREFORMAT& format)
{
    // Filled locally and copied out at the end, so the caller's format is unchanged on failure.
    CAPTUREFORMAT read;
    if (!FixedPositive(structure, "width", read.Width) || !FixedPositive(structure, "height", read.Height))
        return false;
    if (gst_structure_has_name(structure, "image/jpeg")) {
        SubtypeFromFourcc(kJpegFourcc, read.Subtype);
    } else if (gst_structure_has_name(structure, "video/x-raw")) {
        const char* name = gst_structure_get_string(structure, "format");
        if (!name)
            return false;  // a list or range of formats is not one format
        SubtypeFromFourcc(FourccOfRawFormat(name), read.Subtype);
    } else {
        return false;
    }
    format = read;
    return true;
}

int32_t ReadFormatTable(const GstCaps* caps, CAPTUREFORMAT* table, int32_t capacity)
{
    int32_t count = 0;
    const guint structures = caps ? gst_caps_get_size(caps) : 0;
    for (guint i = 0; i < structures && count < capacity; ++i) {
        CAPTUREFORMAT format;
        // Frame rate is not compared: 640x480 MJPG offered at 30 and again at 15 frames a second
        // adds one entry, and the second leaves count at 1.
        if (FormatFromStructure(gst_caps_get_structure(caps, i), format) && !InTable(table, count, format))
            table[count++] = format;
    }
    return count;
}

// The caller owns the returned caps and must unref them.
GstCaps* CapsForFormat(const CAPTUREFORMAT& format)
{
    if (IsJpegSubtype(format.Subtype))
        return gst_caps_new_simple("image/jpeg", "width", G_TYPE_INT, format.Width, "height", G_TYPE_INT,
                                   format.Height, nullptr);
    // The raw format whose code gives this id.
    const uint32_t fourcc = FourccFromSubtype(format.Subtype);
    GstVideoFormat raw = gst_video_format_from_fourcc(fourcc);
    const char* name = raw != GST_VIDEO_FORMAT_UNKNOWN ? gst_video_format_to_string(raw) : nullptr;
    if (!name) {
        // Codes made from a name are unknown to GStreamer, so they are found by making the code of
        // each raw format until one matches: "BGR " comes back as BGR.
        guint count = 0;
        const GstVideoFormat* formats = gst_video_formats_raw(&count);
        for (guint i = 0; i < count && !name; ++i) {
            const char* candidate = gst_video_format_to_string(formats[i]);
            if (candidate && FourccOfRawFormat(candidate) == fourcc)
                name = candidate;
        }
    }
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, format.Width, "height", G_TYPE_INT,
                                        format.Height, nullptr);
    // When no name was found, the caps fix only the size.
    if (name)
        gst_caps_set_simple(caps, "format", G_TYPE_STRING, name, nullptr);
    return caps;
}
