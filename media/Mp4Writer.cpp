#include "media/Mp4Writer.h"

#include "imaging/FileBuffer.h"
#include "media/BackgroundTaskPool.h"
#include "platform/MediaRuntime.h"
#include "platform/TickCount.h"

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kSoftwareEncoder = "x264enc";
// The muxer keeps room for its index at the start of the file for this long
// a recording (about 3 MB an hour at 60 frames a second) and rewrites it
// every second, so that a file cut off by a crash plays up to its last
// second. A recording that outgrows the room (over an hour at 60 frames a
// second, longer at lower rates) fails as any write does: the recording is
// stopped and reported, and the file plays up to its last rewrite.
constexpr uint64_t kReservedDurationNs = uint64_t(3600) * GST_SECOND;
constexpr uint64_t kIndexUpdateNs = GST_SECOND;
// Frames carry their own durations, which mostly differ by a millisecond
// from one frame to the next: the index then takes about 10 bytes a frame
// (size and duration) plus its chunk tables. The room kept for the hour is
// sized for the rate at the opening, and for 60 frames a second at least,
// as a camera may speed up while recording.
constexpr uint32_t kIndexBytesPerFrame = 12;
constexpr uint32_t kIndexBytesPerSecondBase = 128;
constexpr uint64_t kIndexRateFloor = 60;
// The rate a queue and an index are sized for when none was measured yet
// (the rate an AVI recording opens with).
constexpr double kUnknownRate = 30.0;
// The clock counts milliseconds: frames handed over within one are set a
// millisecond apart, so that every frame keeps a duration.
constexpr uint64_t kFrameStepNs = GST_MSECOND;
// Encoding is background work: its threads run this many nice steps below
// the program's, so that a busy encoder never holds up the display thread
// that hands it the frames (a full queue drops frames instead).
constexpr int kEncoderNiceIncrement = 10;
// Frame buffers written through once when the writer opens, so that the
// first frames meet no page faults.
constexpr guint kPreparedBuffers = 4;
// Converted frames waiting for the encoder; the frames waiting for the
// conversion are held (and counted) by the source.
constexpr guint kConvertedFrames = 2;

// What the bus's synchronous handler uses. The bus owns it (and with it a
// reference to the streaming threads' pool) until the handler is replaced
// and its last call has returned, so the writer releasing its pipeline
// never pulls the pool from under a message being handled. The bus hands
// the handler to its streaming threads under its own lock and orders the
// last return before the free with its own reference count, both inside
// GLib where ThreadSanitizer cannot see them; `Order` carries the same
// order in our own code: made, then every call, then freed. The muxer's
// task writes the file and prerolls the sink: it keeps GStreamer's pool and
// the program's priority, while the conversion and the encoder run lowered.
struct BUSHANDLER {
    CMp4Writer* Writer;
    GstTaskPool* Pool;
    GstElement* Muxer;
    std::atomic<uint32_t> Order{0};
};

void FreeBusHandler(gpointer data)
{
    auto* handler = static_cast<BUSHANDLER*>(data);
    handler->Order.load(std::memory_order_acquire);
    gst_object_unref(handler->Pool);
    gst_object_unref(handler->Muxer);
    delete handler;
}

GstBusSyncReply OnSyncMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* handler = static_cast<BUSHANDLER*>(data);
    handler->Order.load(std::memory_order_acquire);
    const auto type = GST_MESSAGE_TYPE(message);
    UseTaskPoolForNewTask(message, handler->Pool, handler->Muxer);
    handler->Writer->OnBusMessage(message);  // the last look at the message
    handler->Order.fetch_add(1, std::memory_order_release);
    // Only the end and errors are waited for; nothing else piles up. A
    // message dropped here is the handler's to release: each holds its
    // source element (and through the state messages the pipeline with its
    // bus, tasks and buffers), which would otherwise outlive the recording.
    if (type == GST_MESSAGE_EOS || type == GST_MESSAGE_ERROR)
        return GST_BUS_PASS;
    gst_message_unref(message);
    return GST_BUS_DROP;
}

// Pipelines made and not yet freed by the framework (whatever holds them).
std::atomic<uint32_t> g_LivePipelines{0};

void ForgetPipeline(gpointer, GObject*)
{
    g_LivePipelines.fetch_sub(1, std::memory_order_relaxed);
}

// errno value of a pipeline error.
int32_t ErrorCode(const GError* error)
{
    if (error && error->domain == GST_RESOURCE_ERROR) {
        switch (error->code) {
        case GST_RESOURCE_ERROR_NO_SPACE_LEFT:
            return ENOSPC;
        case GST_RESOURCE_ERROR_OPEN_WRITE:
        case GST_RESOURCE_ERROR_OPEN_READ_WRITE:
            return EACCES;
        default:
            break;
        }
    }
    return EIO;
}

bool HasProperty(GstElement* element, const char* name)
{
    return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

// Takes count buffers of an active pool, writes each through and gives them
// back.
void PrepareBuffers(GstBufferPool* pool, guint count)
{
    std::vector<GstBuffer*> buffers;
    GstBufferPoolAcquireParams params = {};
    params.flags = GST_BUFFER_POOL_ACQUIRE_FLAG_DONTWAIT;
    for (guint i = 0; i < count; ++i) {
        GstBuffer* buffer = nullptr;
        if (gst_buffer_pool_acquire_buffer(pool, &buffer, &params) != GST_FLOW_OK)
            break;
        GstMapInfo map;
        if (gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
            std::memset(map.data, 0, map.size);
            gst_buffer_unmap(buffer, &map);
        }
        buffers.push_back(buffer);
    }
    for (GstBuffer* buffer : buffers)
        gst_buffer_unref(buffer);
}

// One row of pixels as BGRx.
void ConvertRow(uint8_t* out, const uint8_t* in, uint32_t width, int32_t bytesPerPixel)
{
    if (bytesPerPixel == 4) {
        std::memcpy(out, in, size_t(width) * 4);
    } else if (bytesPerPixel == 3) {
        // Four bytes read per pixel, the fourth masked off; the last pixel of
        // the row is read bytewise so that nothing past the row is touched.
        uint32_t x = 0;
        for (; x + 1 < width; ++x, out += 4, in += 3) {
            uint32_t pixel;
            std::memcpy(&pixel, in, 4);
            pixel &= 0x00FFFFFFu;
            std::memcpy(out, &pixel, 4);
        }
        for (; x < width; ++x, out += 4, in += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
            out[3] = 0;
        }
    } else {
        for (uint32_t x = 0; x < width; ++x, out += 4, in += bytesPerPixel) {
            out[0] = out[1] = out[2] = in[0];
            out[3] = 0;
        }
    }
}

}  // namespace

const std::vector<std::string>& CMp4Writer::DefaultHardwareEncoders()
{
    static const std::vector<std::string> names = {"vah264enc", "vaapih264enc", "nvh264enc", "v4l2h264enc"};
    return names;
}

uint32_t CMp4Writer::LivePipelines()
{
    return g_LivePipelines.load(std::memory_order_relaxed);
}

CMp4Writer::CMp4Writer() : m_HardwareEncoders(DefaultHardwareEncoders()) {}

CMp4Writer::~CMp4Writer()
{
    Finalize();
}

bool CMp4Writer::IsOpen() const
{
    std::lock_guard lock(m_Lock);
    return m_Open;
}

uint64_t CMp4Writer::GetOpening() const
{
    std::lock_guard lock(m_Lock);
    return m_Open ? m_Opening : 0;
}

uint64_t CMp4Writer::GetFrameCount() const
{
    std::lock_guard lock(m_Lock);
    return m_FrameCount;
}

std::string CMp4Writer::GetEncoderName() const
{
    std::lock_guard lock(m_Lock);
    return m_Encoder;
}

void CMp4Writer::SetHardwareEncoders(std::vector<std::string> names)
{
    std::lock_guard lock(m_Lock);
    m_HardwareEncoders = std::move(names);
}

void CMp4Writer::SetSpeedPreset(std::string preset)
{
    std::lock_guard lock(m_Lock);
    m_SpeedPreset = std::move(preset);
}

std::string CMp4Writer::GetSpeedPreset() const
{
    std::lock_guard lock(m_Lock);
    return m_SpeedPreset;
}

void CMp4Writer::OnBusMessage(GstMessage* message)
{
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        std::fprintf(stderr, "CMp4Writer: %s (%s)\n", error ? error->message : "error", debug ? debug : "");
        int32_t none = 0;
        m_Error.compare_exchange_strong(none, ErrorCode(error));
        if (error)
            g_error_free(error);
        g_free(debug);
    }
    m_HandledMessages.fetch_add(1, std::memory_order_release);
}

bool CMp4Writer::BuildPipeline(const std::string& path, const std::string& encoder)
{
    // The queue lets the conversion of one frame overlap the encoding of
    // the one before.
    const std::string description = "appsrc name=src ! videoconvert name=convert ! queue name=converted ! "
                                    + encoder + " name=enc ! mp4mux name=mux ! filesink name=sink";
    GError* error = nullptr;
    m_Pipeline = gst_parse_launch(description.c_str(), &error);
    if (m_Pipeline) {
        g_LivePipelines.fetch_add(1, std::memory_order_relaxed);
        g_object_weak_ref(G_OBJECT(m_Pipeline), ForgetPipeline, nullptr);
    }
    if (error) {
        g_error_free(error);
        ReleasePipeline();
        return false;
    }
    m_Source = gst_bin_get_by_name(GST_BIN(m_Pipeline), "src");
    GstElement* encode = gst_bin_get_by_name(GST_BIN(m_Pipeline), "enc");
    GstElement* mux = gst_bin_get_by_name(GST_BIN(m_Pipeline), "mux");
    GstElement* sink = gst_bin_get_by_name(GST_BIN(m_Pipeline), "sink");
    GstElement* convert = gst_bin_get_by_name(GST_BIN(m_Pipeline), "convert");
    // The colour conversion runs on the streaming thread itself: helper
    // threads of the converter would come from a shared pool at the
    // program's own priority.
    if (HasProperty(convert, "n-threads"))
        g_object_set(convert, "n-threads", guint(1), nullptr);
    gst_object_unref(convert);
    GstElement* converted = gst_bin_get_by_name(GST_BIN(m_Pipeline), "converted");
    g_object_set(converted, "max-size-buffers", kConvertedFrames, "max-size-bytes", guint(0), "max-size-time",
                 guint64(0), nullptr);
    gst_object_unref(converted);

    // A variable rate: every frame carries its time and its duration.
    GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                        int(m_Width), "height", G_TYPE_INT, int(m_Height), "framerate",
                                        GST_TYPE_FRACTION, 0, 1, nullptr);
    g_object_set(m_Source, "caps", caps, "format", GST_FORMAT_TIME, "block", FALSE, "max-bytes",
                 guint64(m_QueueBytes), nullptr);
    // Frame buffers are recycled: no fresh allocation (and page faults) on
    // the display thread, and memory stays bounded by the queue.
    const guint frameBytes = guint(uint64_t(m_Width) * m_Height * 4);
    m_Pool = gst_buffer_pool_new();
    GstStructure* config = gst_buffer_pool_get_config(m_Pool);
    gst_buffer_pool_config_set_params(config, caps, frameBytes, kPreparedBuffers,
                                      guint(m_QueueBytes / frameBytes) + kPreparedBuffers);
    gst_caps_unref(caps);
    if (!gst_buffer_pool_set_config(m_Pool, config) || !gst_buffer_pool_set_active(m_Pool, TRUE)) {
        gst_object_unref(encode);
        gst_object_unref(mux);
        gst_object_unref(sink);
        ReleasePipeline();
        return false;
    }
    PrepareBuffers(m_Pool, kPreparedBuffers);
    if (HasProperty(encode, "bitrate"))
        g_object_set(encode, "bitrate", guint(m_BitRateKbps), nullptr);
    if (encoder == kSoftwareEncoder) {
        // Without B-frames every frame keeps its time: the muxer writes no
        // edit list for their delay.
        g_object_set(encode, "bframes", guint(0), nullptr);
        if (!m_SpeedPreset.empty())
            gst_util_set_object_arg(G_OBJECT(encode), "speed-preset", m_SpeedPreset.c_str());
    }
    g_object_set(mux, "reserved-max-duration", guint64(kReservedDurationNs), "reserved-moov-update-period",
                 guint64(kIndexUpdateNs), "reserved-bytes-per-sec", guint(m_IndexBytesPerSecond), nullptr);
    g_object_set(sink, "location", path.c_str(), nullptr);
    gst_object_unref(encode);
    gst_object_unref(mux);
    gst_object_unref(sink);

    GstBus* bus = gst_element_get_bus(m_Pipeline);
    auto* handler = new BUSHANDLER{this, NewBackgroundTaskPool(kEncoderNiceIncrement),
                                   gst_bin_get_by_name(GST_BIN(m_Pipeline), "mux")};
    handler->Order.store(0, std::memory_order_release);
    gst_bus_set_sync_handler(bus, OnSyncMessage, handler, FreeBusHandler);
    gst_object_unref(bus);
    if (gst_element_set_state(m_Pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE || m_Error.load() != 0) {
        ReleasePipeline();
        return false;
    }
    return true;
}

void CMp4Writer::ReleasePipeline()
{
    if (m_Held) {
        gst_buffer_unref(m_Held);
        m_Held = nullptr;
    }
    if (m_Pipeline) {
        gst_element_set_state(m_Pipeline, GST_STATE_NULL);
        GstBus* bus = gst_element_get_bus(m_Pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
    }
    if (m_Source)
        gst_object_unref(m_Source);
    if (m_Pipeline)
        gst_object_unref(m_Pipeline);
    m_Source = nullptr;
    m_Pipeline = nullptr;
    if (m_Pool) {
        gst_buffer_pool_set_active(m_Pool, FALSE);
        gst_object_unref(m_Pool);
        m_Pool = nullptr;
    }
    m_Encoder.clear();
}

bool CMp4Writer::Open(const char16_t* path, uint32_t width, uint32_t height, double framesPerSecond,
                      uint32_t bitRate, int32_t hardware)
{
    std::lock_guard finishing(m_FinishLock);
    std::lock_guard lock(m_Lock);
    if (m_Open || !path || !path[0] || !width || !height || !(framesPerSecond >= 0.0) || std::isinf(framesPerSecond))
        return false;
    if (!MediaStartup())
        return false;
    m_Width = width;
    m_Height = height;
    m_FrameCount = 0;
    m_BitRateKbps = std::max<uint32_t>(bitRate / 1000, 1);
    // Whole frames a second, rounded up: a rate below one still queues two.
    const double rate = framesPerSecond > 0.0 ? framesPerSecond : kUnknownRate;
    const uint64_t framesEachSecond = uint64_t(std::ceil(std::min(rate, 1e6)));
    m_QueueBytes = uint64_t(width) * height * 4 * std::max<uint64_t>(framesEachSecond, 2);
    m_IndexBytesPerSecond = uint32_t(std::min<uint64_t>(
        std::max(framesEachSecond, kIndexRateFloor) * kIndexBytesPerFrame + kIndexBytesPerSecondBase, UINT32_MAX));
    m_ClockTick = GetTickCount();
    m_ClockNs = 0;
    m_HeldNs = 0;
    m_Refused = 0;
    m_Error = 0;
    const std::string file = PathToUtf8(path);
    std::vector<std::string> encoders;
    if (hardware)
        encoders = m_HardwareEncoders;
    encoders.push_back(kSoftwareEncoder);
    for (const std::string& encoder : encoders) {
        GstElementFactory* factory = gst_element_factory_find(encoder.c_str());
        if (!factory)
            continue;
        gst_object_unref(factory);
        m_Error = 0;
        if (BuildPipeline(file, encoder)) {
            m_Encoder = encoder;
            m_Open = true;
            m_Opening = ++m_Openings;
            return true;
        }
    }
    ::unlink(file.c_str());
    return false;
}

int32_t CMp4Writer::WriteFrame(const uint8_t* pixels, int32_t rowLength, int32_t bytesPerPixel, uint64_t opening)
{
    std::lock_guard lock(m_Lock);
    if (!m_Open || !pixels || bytesPerPixel < 1 || bytesPerPixel > 4 || m_Error.load() != 0)
        return 0;
    if (opening != 0 && opening != m_Opening)
        return 0;  // a frame of a file finished since: this file's size may differ
    const size_t rowBytes = size_t(m_Width) * 4;
    const size_t bytes = rowBytes * m_Height;
    GstAppSrc* source = GST_APP_SRC(m_Source);
    if (gst_app_src_get_current_level_bytes(source) + bytes > m_QueueBytes) {
        // The encoder is behind by a second: the frame is dropped rather
        // than waited for.
        if (m_Refused++ % 300 == 0)
            std::fprintf(stderr, "CMp4Writer::WriteFrame: encoder queue full, %llu frames dropped so far\n",
                         static_cast<unsigned long long>(m_Refused));
        return 0;
    }
    const uint64_t now = StreamTimeNow();
    GstBufferPoolAcquireParams params = {};
    params.flags = GST_BUFFER_POOL_ACQUIRE_FLAG_DONTWAIT;
    GstBuffer* buffer = nullptr;
    if (gst_buffer_pool_acquire_buffer(m_Pool, &buffer, &params) != GST_FLOW_OK)
        buffer = nullptr;
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        if (buffer)
            gst_buffer_unref(buffer);
        return 0;
    }
    // The stream is top-down: a bottom-up image goes last memory row first.
    for (uint32_t row = 0; row < m_Height; ++row) {
        const int64_t from = rowLength > 0 ? int64_t(m_Height - 1 - row) * rowLength : -int64_t(row) * rowLength;
        ConvertRow(map.data + row * rowBytes, pixels + from, m_Width, bytesPerPixel);
    }
    gst_buffer_unmap(buffer, &map);
    // The first frame is shown from the opening; each later one from the
    // time it came, and the one before lasts until then.
    const uint64_t time = m_FrameCount == 0 ? 0 : std::max(now, m_HeldNs + kFrameStepNs);
    if (m_Held && !PushHeld(time)) {
        gst_buffer_unref(buffer);
        return 0;
    }
    m_Held = buffer;
    m_HeldNs = time;
    ++m_FrameCount;
    return 1;
}

uint64_t CMp4Writer::StreamTimeNow()
{
    // Unsigned steps: the clock may wrap during a recording.
    const uint32_t tick = GetTickCount();
    m_ClockNs += uint64_t(tick - m_ClockTick) * GST_MSECOND;
    m_ClockTick = tick;
    return m_ClockNs;
}

bool CMp4Writer::PushHeld(uint64_t endNs)
{
    GstBuffer* held = std::exchange(m_Held, nullptr);
    GST_BUFFER_PTS(held) = m_HeldNs;
    GST_BUFFER_DURATION(held) = endNs - m_HeldNs;
    return gst_app_src_push_buffer(GST_APP_SRC(m_Source), held) == GST_FLOW_OK;
}

bool CMp4Writer::Finalize()
{
    // Opening and finishing are serialised by m_FinishLock; m_Pipeline
    // changes only under both locks, so the wait below reads it without
    // holding m_Lock, and a frame handed over meanwhile is refused at once
    // instead of waiting for the file.
    std::lock_guard finishing(m_FinishLock);
    {
        std::lock_guard lock(m_Lock);
        if (!m_Open)
            return true;
        m_Open = false;  // nothing is queued after the end of the stream
        // The last frame lasts until now.
        if (m_Held)
            PushHeld(std::max(StreamTimeNow(), m_HeldNs + kFrameStepNs));
        gst_app_src_end_of_stream(GST_APP_SRC(m_Source));
    }
    GstBus* bus = gst_element_get_bus(m_Pipeline);
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GstClockTime(m_FinishTimeoutMs) * GST_MSECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    m_HandledMessages.load(std::memory_order_acquire);
    // The message is the end of the stream or an error, and the handler set
    // m_Error for an error before passing it on. Its type is not read here:
    // the streaming thread may drop the last reference after ours, ordered
    // by GLib's reference count, which ThreadSanitizer does not see.
    bool ok = message && m_Error.load() == 0;
    if (!message) {
        std::fprintf(stderr, "CMp4Writer::Finalize: the file was not finished in time\n");
        int32_t none = 0;
        m_Error.compare_exchange_strong(none, ETIMEDOUT);
    }
    if (message)
        gst_message_unref(message);
    std::lock_guard lock(m_Lock);
    ReleasePipeline();
    return ok;
}
