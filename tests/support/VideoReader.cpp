/*
 * Describes a GStreamer pipeline as text, runs it and pulls the decoded samples one by one on the
 * caller's thread. Each sample is copied into plain vectors and released at once, so the returned
 * content holds nothing of GStreamer's. The stream's format and duration are taken with the first
 * sample. A missing sample ends the loop: the sink then tells a finished file from a failure,
 * whose text comes from the pipeline's bus. Failures are returned in Error with Ok left false.
 */
#include "tests/support/VideoReader.h"

#include "platform/MediaRuntime.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace zmtest {

namespace {

// A decoded sample was written by GStreamer's threads and handed over
// through the sink's queue, under GLib's lock, which ThreadSanitizer
// cannot see: its fields and bytes are read with ThreadSanitizer looking
// away, as GStreamer handed them over.
class CHandedOverSample {
public:
    CHandedOverSample()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_ignore_thread_begin();
#endif
    }
    ~CHandedOverSample()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_ignore_thread_end();
#endif
    }
    // ThreadSanitizer counts begin and end calls per thread, so a copy would add an end without
    // its begin.
    CHandedOverSample(const CHandedOverSample&) = delete;
    CHandedOverSample& operator=(const CHandedOverSample&) = delete;
};

// Takes the first error waiting on the bus without blocking. With none there, the pipeline was
// merely too slow and the default text stands.
std::string BusError(GstElement* pipeline)
{
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    std::string text = "no frame within the time limit";
    if (message) {
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        text = error ? error->message : "error";
        if (error)
            g_error_free(error);
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    return text;
}

// Leaves the defaults in place when the caps do not describe raw video.
void TakeFormat(GstSample* sample, VIDEOCONTENT& content)
{
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return;
    content.Width = GST_VIDEO_INFO_WIDTH(&info);
    content.Height = GST_VIDEO_INFO_HEIGHT(&info);
    // Rows can be padded: GStreamer's default layout gives a BGR row 5 pixels wide 16 bytes, not
    // 15. Step through Pixels by this value.
    content.Stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
    content.RateNum = GST_VIDEO_INFO_FPS_N(&info);
    content.RateDen = GST_VIDEO_INFO_FPS_D(&info);
}

}  // namespace

VIDEOCONTENT ReadVideoFile(const std::string& path, const char* format, int timeoutSeconds)
{
    VIDEOCONTENT content;
    if (!MediaStartup()) {
        content.Error = "no media framework";
        return content;
    }
    // The path stands between quotes in the description, so a quote or backslash in it must be
    // escaped.
    gchar* location = g_strescape(path.c_str(), nullptr);
    // Without sync the frames come as fast as they are decoded. The full queue holds the decoder
    // back, so a long file does not pile up in the sink.
    const std::string description = std::string("filesrc location=\"") + location
                                    + "\" ! decodebin ! videoconvert ! video/x-raw,format=" + format
                                    + " ! appsink name=sink sync=false max-buffers=8";
    g_free(location);
    GError* error = nullptr;
    GstElement* pipeline = gst_parse_launch(description.c_str(), &error);
    // The parser can return a pipeline together with an error, so both are released here.
    if (error) {
        content.Error = error->message;
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return content;
    }
    GstElement* sink = gst_bin_get_by_name(GST_BIN(pipeline), "sink");
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    const GstClockTime limit = GstClockTime(timeoutSeconds) * GST_SECOND;
    for (;;) {
        // The limit counts for each sample, not for the whole file.
        GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(sink), limit);
        if (!sample) {
            content.Ok = gst_app_sink_is_eos(GST_APP_SINK(sink));
            if (!content.Ok)
                content.Error = BusError(pipeline);
            break;
        }
        if (content.Frames.empty()) {
            TakeFormat(sample, content);
            gint64 duration = -1;
            if (gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration))
                content.Duration = duration;
        }
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        VIDEOFRAME frame;
        {
            CHandedOverSample handedOver;
            GstMapInfo map;
            if (gst_buffer_map(buffer, &map, GST_MAP_READ)) {
                // The mapped bytes are only valid until the unmap, hence the copy.
                frame.Pixels.assign(map.data, map.data + map.size);
                gst_buffer_unmap(buffer, &map);
            }
            frame.Pts = GST_BUFFER_PTS_IS_VALID(buffer) ? int64_t(GST_BUFFER_PTS(buffer)) : -1;
            frame.Duration = GST_BUFFER_DURATION_IS_VALID(buffer) ? int64_t(GST_BUFFER_DURATION(buffer)) : -1;
        }
        content.Frames.push_back(std::move(frame));
        gst_sample_unref(sample);
    }
    // GStreamer wants an element stopped before its last reference goes.
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
    return content;
}

}  // namespace zmtest
