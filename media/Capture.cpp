#include "media/Capture.h"

#include "media/CaptureControls.h"
#include "media/CaptureFrameSink.h"
#include "platform/MediaRuntime.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <QString>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// How long Run waits for the pipeline to reach playing: 20 polls of 100 ms.
// A pipeline still on its way to playing then runs all the same: only its
// first frame takes longer (a slow camera, a busy machine), and a failure
// on the way comes on the bus.
constexpr int kRunPolls = 20;
constexpr GstClockTime kRunPoll = 100 * GST_MSECOND;

enum { CHAIN_NONE, CHAIN_DISCARD, CHAIN_FRAMES };

// The video sources the media framework lists, in its order; false when
// the device monitor cannot start.
bool ListDevices(std::vector<GstDevice*>& devices)
{
    GstDeviceMonitor* monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    const bool started = gst_device_monitor_start(monitor);
    if (started) {
        GList* list = gst_device_monitor_get_devices(monitor);
        for (GList* item = list; item; item = item->next)
            devices.push_back(GST_DEVICE(item->data));  // the list's references move here
        g_list_free(list);
        gst_device_monitor_stop(monitor);
    }
    gst_object_unref(monitor);
    return started;
}

void ReleaseDevices(std::vector<GstDevice*>& devices, size_t from)
{
    for (size_t i = from; i < devices.size(); ++i)
        gst_object_unref(devices[i]);
    devices.resize(std::min(from, devices.size()));
}

// Copies a name into a slot of 256 units, cut to 255 without splitting a
// surrogate pair, terminated.
void CopyName(const QString& name, char16_t* slot)
{
    qsizetype length = std::min<qsizetype>(name.size(), CAPTURE_NAME_LENGTH - 1);
    if (length > 0 && length < name.size() && name.at(length - 1).isHighSurrogate())
        --length;
    std::copy_n(reinterpret_cast<const char16_t*>(name.utf16()), length, slot);
    slot[length] = 0;
}

GstElement* MakeElement(const char* factory)
{
    return gst_element_factory_make(factory, nullptr);
}

int64_t FrameTimeOf(const GstStructure* structure)
{
    gint num = 0, den = 0;
    if (!gst_structure_get_fraction(structure, "framerate", &num, &den) || num <= 0 || den <= 0)
        return 0;
    return int64_t(10'000'000) * den / num;
}

}  // namespace

CCapture::CCapture() = default;

CCapture::~CCapture()
{
    ReleaseAll();
    m_pCallback = nullptr;
}

void CCapture::PushError(int32_t code)
{
    std::copy_backward(m_ErrorHistory, m_ErrorHistory + CAPTURE_ERROR_HISTORY - 1,
                       m_ErrorHistory + CAPTURE_ERROR_HISTORY);
    m_ErrorHistory[0] = code;
}

bool CCapture::Usable()
{
    if (MediaAvailable())
        return true;
    PushError(CAPERR_GRAPH);
    return false;
}

int32_t CCapture::EnumDeviceNames(char16_t (*names)[CAPTURE_NAME_LENGTH])
{
    std::vector<GstDevice*> devices;
    if (!Usable())
        return -1;
    if (!ListDevices(devices) || devices.empty()) {
        PushError(CAPERR_GRAPH);
        return -1;
    }
    ReleaseDevices(devices, CAPTURE_MAX_DEVICES);
    for (size_t i = 0; i < devices.size(); ++i) {
        gchar* name = gst_device_get_display_name(devices[i]);
        CopyName(QString::fromUtf8(name ? name : ""), names[i]);
        g_free(name);
    }
    const int32_t count = int32_t(devices.size());
    ReleaseDevices(devices, 0);
    return count;
}

GstDevice* CCapture::TakeDevice(int32_t index)
{
    std::vector<GstDevice*> devices;
    if (!ListDevices(devices)) {
        PushError(CAPERR_GRAPH);
        return nullptr;
    }
    GstDevice* device = nullptr;
    if (index >= 0 && index < CAPTURE_MAX_DEVICES && size_t(index) < devices.size())
        device = GST_DEVICE(gst_object_ref(devices[size_t(index)]));
    else
        PushError(CAPERR_DEVICE);
    ReleaseDevices(devices, 0);
    return device;
}

int32_t CCapture::BuildGraph()
{
    if (!Usable())
        return -1;
    ReleaseAll();
    m_HaveNegotiated = false;
    GstDevice* device = TakeDevice(m_DeviceIndex);
    if (!device)
        return -1;
    GstCaps* caps = gst_device_get_caps(device);
    m_FormatCount = ReadFormatTable(caps, m_Formats, CAPTURE_MAX_FORMATS);
    if (caps)
        gst_caps_unref(caps);
    return MakePipeline(device);
}

int32_t CCapture::MakePipeline(GstDevice* device)
{
    m_Device = device;
    m_Pipeline = gst_pipeline_new("capture");
    GstBus* bus = gst_element_get_bus(m_Pipeline);
    gst_bus_set_sync_handler(
        bus,
        [](GstBus*, GstMessage*, gpointer self) {
            CountBusMessage(self);
            return GST_BUS_PASS;
        },
        this, nullptr);
    gst_object_unref(bus);
    m_Source = gst_device_create_element(device, nullptr);
    m_CapsFilter = MakeElement("capsfilter");
    if (!m_Source || !m_CapsFilter) {
        if (m_Source)
            gst_object_unref(gst_object_ref_sink(m_Source));
        if (m_CapsFilter)
            gst_object_unref(gst_object_ref_sink(m_CapsFilter));
        m_Source = m_CapsFilter = nullptr;
        ReleaseAll();
        PushError(CAPERR_GRAPH);
        return -1;
    }
    gst_bin_add_many(GST_BIN(m_Pipeline), m_Source, m_CapsFilter, nullptr);
    if (!LinkSource()) {
        ReleaseAll();
        PushError(CAPERR_GRAPH);
        return -1;
    }
    return 0;
}

// The formats the pipeline asks the device for, best first: the wanted
// format when the device offers it, else the first format of the wanted
// size; raw video of the wanted size and frame rate; any raw video; JPEG.
// So a device without the wanted size still runs and its formats can be
// chosen.
std::vector<GstCaps*> CCapture::CapsCandidates() const
{
    std::vector<GstCaps*> candidates;
    const CAPTUREFORMAT* chosen = nullptr;
    for (int32_t i = 0; i < m_FormatCount && !chosen; ++i)
        if (SameFormat(m_Formats[i], m_Width, m_Height, m_Subtype))
            chosen = &m_Formats[i];
    for (int32_t i = 0; i < m_FormatCount && !chosen; ++i)
        if (m_Formats[i].Width == m_Width && m_Formats[i].Height == m_Height)
            chosen = &m_Formats[i];
    if (chosen)
        candidates.push_back(CapsForFormat(*chosen));
    GstCaps* sized = gst_caps_new_simple("video/x-raw", "width", G_TYPE_INT, m_Width, "height", G_TYPE_INT,
                                         m_Height, nullptr);
    if (m_FrameTime > 0 && m_FrameTime <= 10'000'000) {
        gint num = 0, den = 0;
        gst_util_double_to_fraction(10'000'000.0 / double(m_FrameTime), &num, &den);
        gst_caps_set_simple(sized, "framerate", GST_TYPE_FRACTION, num, den, nullptr);
    }
    candidates.push_back(sized);
    candidates.push_back(gst_caps_new_empty_simple("video/x-raw"));
    candidates.push_back(gst_caps_new_empty_simple("image/jpeg"));
    return candidates;
}

bool CCapture::LinkSource()
{
    bool linked = false;
    for (GstCaps* caps : CapsCandidates()) {
        if (!linked) {
            g_object_set(m_CapsFilter, "caps", caps, nullptr);
            linked = gst_element_link(m_Source, m_CapsFilter);
        }
        gst_caps_unref(caps);
    }
    return linked;
}

// Adds what follows the device's format: a sink that discards the frames,
// or the decoder or converter to BGR, the tee and the frame sink.
bool CCapture::AddChain(bool toSink)
{
    GstCaps* chosen = nullptr;
    g_object_get(m_CapsFilter, "caps", &chosen, nullptr);
    const bool jpeg = chosen && gst_caps_get_size(chosen) > 0 &&
                      gst_structure_has_name(gst_caps_get_structure(chosen, 0), "image/jpeg");
    if (chosen)
        gst_caps_unref(chosen);

    std::vector<GstElement*> chain;
    if (!toSink) {
        chain.push_back(MakeElement("fakesink"));
    } else {
        if (jpeg)
            chain.push_back(MakeElement("jpegdec"));
        chain.push_back(MakeElement("videoconvert"));
        chain.push_back(MakeElement("capsfilter"));
        chain.push_back(MakeElement("tee"));
        chain.push_back(MakeElement("appsink"));
    }
    const bool made = std::all_of(chain.begin(), chain.end(), [](GstElement* e) { return e != nullptr; });
    if (!made) {
        for (GstElement* element : chain)
            if (element)
                gst_object_unref(gst_object_ref_sink(element));
        return false;
    }
    if (toSink) {
        GstCaps* bgr = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGR", nullptr);
        g_object_set(chain[chain.size() - 3], "caps", bgr, nullptr);
        gst_caps_unref(bgr);
        GstElement* sink = chain.back();
        g_object_set(sink, "sync", FALSE, "max-buffers", 2u, "drop", TRUE, "enable-last-sample", FALSE, nullptr);
        GstAppSinkCallbacks callbacks = {};
        callbacks.new_sample = [](GstAppSink* appSink, gpointer self) {
            return GstFlowReturn(OnNewSample(GST_ELEMENT(appSink), self));
        };
        callbacks.eos = [](GstAppSink*, gpointer self) { OnEndOfStream(self); };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
    }
    GstElement* previous = m_CapsFilter;
    for (GstElement* element : chain) {
        gst_bin_add(GST_BIN(m_Pipeline), element);
        if (!gst_element_link(previous, element))
            return false;
        previous = element;
    }
    m_ChainAdded = toSink ? CHAIN_FRAMES : CHAIN_DISCARD;
    return true;
}

int CCapture::OnNewSample(GstElement* sink, void* self)
{
    auto* capture = static_cast<CCapture*>(self);
    GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return GST_FLOW_EOS;
    GstVideoInfo info;
    GstVideoFrame frame;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) &&
        gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) {
        std::lock_guard delivering(capture->m_DeliveryLock);
        capture->m_SampleWidth = GST_VIDEO_FRAME_WIDTH(&frame);
        capture->m_SampleHeight = GST_VIDEO_FRAME_HEIGHT(&frame);
        capture->m_SampleStride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
        const gsize mapped = frame.map[0].size;
        const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
        const gsize offset = gsize(data - static_cast<const uint8_t*>(frame.map[0].data));
        const double time = GST_BUFFER_PTS_IS_VALID(buffer) ? double(GST_BUFFER_PTS(buffer)) / GST_SECOND : 0.0;
        if (capture->m_pCallback && offset <= mapped)
            capture->m_pCallback->BufferCB(time, data, int32_t(std::min<gsize>(mapped - offset, INT32_MAX)));
        gst_video_frame_unmap(&frame);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

void CCapture::OnEndOfStream(void* self)
{
    auto* capture = static_cast<CCapture*>(self);
    std::lock_guard delivering(capture->m_DeliveryLock);
    if (capture->m_pCallback)
        capture->m_pCallback->StreamEnded();
}

int32_t CCapture::EnsureGraph()
{
    const int32_t result = BuildGraph();
    if (result < 0)
        return result;
    if (!AddChain(false)) {
        PushError(CAPERR_GRAPH);
        ReleaseAll();
        return -1;
    }
    return result;
}

int32_t CCapture::StartPreview()
{
    if (!Usable())
        return 0;
    if (m_ChainAdded != CHAIN_FRAMES || !m_Pipeline) {
        if (BuildGraph() < 0)
            return 0;
        if (!AddChain(true)) {
            PushError(CAPERR_GRAPH);
            ReleaseAll();
            return 0;
        }
    }
    return Run();
}

int32_t CCapture::Run()
{
    if (!m_Pipeline || !MediaAvailable())
        return 1;
    CheckBus();
    // The streaming thread takes the delivery lock before each frame: taking
    // it here once shows it everything this thread set up for the frame sink
    // (the media framework's own hand-over is invisible to the race checker).
    WaitForDelivery();
    GstStateChangeReturn result = gst_element_set_state(m_Pipeline, GST_STATE_PLAYING);
    bool playing = result == GST_STATE_CHANGE_SUCCESS || result == GST_STATE_CHANGE_NO_PREROLL;
    for (int poll = 0; poll < kRunPolls && result == GST_STATE_CHANGE_ASYNC; ++poll) {
        GstState state = GST_STATE_NULL;
        GstState pending = GST_STATE_VOID_PENDING;
        result = gst_element_get_state(m_Pipeline, &state, &pending, kRunPoll);
        playing = result != GST_STATE_CHANGE_FAILURE &&
                  (state == GST_STATE_PLAYING || (result == GST_STATE_CHANGE_ASYNC && pending == GST_STATE_PLAYING));
        if (result == GST_STATE_CHANGE_SUCCESS && !playing)
            result = GST_STATE_CHANGE_ASYNC;  // reached an earlier state: keep waiting
    }
    if (result == GST_STATE_CHANGE_FAILURE) {
        playing = false;
        PushError(CAPERR_GRAPH);
    }
    m_Running = playing ? 1 : 0;
    CheckBus();
    return 1;
}

void CCapture::CheckBus()
{
    if (!m_Pipeline)
        return;
    GstBus* bus = gst_element_get_bus(m_Pipeline);
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
        m_PostedMessages.load(std::memory_order_acquire);
        PushError(CAPERR_GRAPH);
        m_Running = 0;
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

void CCapture::CountBusMessage(void* self)
{
    static_cast<CCapture*>(self)->m_PostedMessages.fetch_add(1, std::memory_order_release);
}

void CCapture::StoreNegotiatedFormat()
{
    if (!m_CapsFilter)
        return;
    GstPad* pad = gst_element_get_static_pad(m_CapsFilter, "src");
    GstCaps* caps = pad ? gst_pad_get_current_caps(pad) : nullptr;
    if (caps && gst_caps_get_size(caps) > 0) {
        const GstStructure* structure = gst_caps_get_structure(caps, 0);
        CAPTUREFORMAT format;
        if (FormatFromStructure(structure, format)) {
            m_Negotiated = format;
            m_NegotiatedFrameTime = FrameTimeOf(structure);
            m_HaveNegotiated = true;
        }
    }
    if (caps)
        gst_caps_unref(caps);
    if (pad)
        gst_object_unref(pad);
}

void CCapture::TakeNegotiatedFormat()
{
    if (!m_HaveNegotiated)
        return;
    m_Width = m_Negotiated.Width;
    m_Height = m_Negotiated.Height;
    std::copy_n(m_Negotiated.Subtype, 16, m_Subtype);
    if (m_NegotiatedFrameTime > 0)
        m_FrameTime = m_NegotiatedFrameTime;
}

int32_t CCapture::Stop()
{
    if (!m_Pipeline || !MediaAvailable()) {
        PushError(CAPERR_STOP);
        return 0;
    }
    StoreNegotiatedFormat();
    CheckBus();
    // Going to the null state waits for the streaming thread to leave the frame sink.
    if (gst_element_set_state(m_Pipeline, GST_STATE_NULL) == GST_STATE_CHANGE_FAILURE) {
        PushError(CAPERR_STOP);
        return 0;
    }
    WaitForDelivery();
    m_Running = 0;
    return 1;
}

// The null state has already ended the streaming thread's frames; taking the
// delivery lock once makes that visible to this thread, so the frame sink
// may go as soon as Stop returns.
void CCapture::WaitForDelivery()
{
    std::lock_guard delivered(m_DeliveryLock);
}

int32_t CCapture::DestroyGraph()
{
    ReleaseAll();
    return 1;
}

void CCapture::ReleaseAll()
{
    m_Running = 0;
    m_ChainAdded = CHAIN_NONE;
    if (!MediaAvailable()) {
        // After the framework's shut-down nothing of it may be called; what is
        // left is given up with the process.
        m_Pipeline = m_Source = m_CapsFilter = nullptr;
        m_Device = nullptr;
        return;
    }
    if (m_Pipeline) {
        StoreNegotiatedFormat();
        gst_element_set_state(m_Pipeline, GST_STATE_NULL);
        WaitForDelivery();
        GstBus* bus = gst_element_get_bus(m_Pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_Pipeline);
    }
    if (m_Device)
        gst_object_unref(m_Device);
    m_Pipeline = m_Source = m_CapsFilter = nullptr;
    m_Device = nullptr;
}

namespace {

// Set once at start, on the user-interface thread that shows the pages.
CCapture::ControlsPage& ControlsDialog()
{
    static CCapture::ControlsPage page;
    return page;
}

CCapture::FormatPage& FormatDialog()
{
    static CCapture::FormatPage page;
    return page;
}

}  // namespace

void CCapture::SetPages(ControlsPage controls, FormatPage format)
{
    ControlsDialog() = std::move(controls);
    FormatDialog() = std::move(format);
}

int32_t CCapture::ShowDevicePage(QWidget* owner)
{
    if (!Usable())
        return 0;
    if (!ControlsDialog()) {
        PushError(CAPERR_GRAPH);
        return 0;
    }
    if (!m_Device) {
        PushError(CAPERR_STOP);
        return 0;
    }
    std::unique_ptr<ICaptureControls> controls = OpenCaptureControls(m_Device);
    if (!controls || controls->List().empty()) {
        PushError(CAPERR_GRAPH);
        return 0;
    }
    gchar* name = gst_device_get_display_name(m_Device);
    const QString deviceName = QString::fromUtf8(name ? name : "");
    g_free(name);
    ControlsDialog()(owner, *controls, deviceName);
    return 1;
}

int32_t CCapture::ShowFormatPage(QWidget* owner)
{
    return FormatDialogSteps(owner, true);
}

int32_t CCapture::ReadStreamFormat()
{
    return FormatDialogSteps(nullptr, false);
}

// Stops a running pipeline (or makes a temporary one), lets the user choose
// from the format table or reads the format in use, takes it as the wanted
// format and runs again (or drops the temporary pipeline).
int32_t CCapture::FormatDialogSteps(QWidget* owner, bool show)
{
    if (!Usable())
        return 0;
    if (show && !FormatDialog()) {
        PushError(CAPERR_DEVICE);
        return 0;
    }
    if (!show && m_Pipeline) {
        // A pipeline in use tells its format without being stopped.
        StoreNegotiatedFormat();
        CheckBus();
        if (m_FormatCount == 0) {
            PushError(CAPERR_DEVICE);
            return 0;
        }
        TakeNegotiatedFormat();
        return 1;
    }
    const bool temporary = m_Pipeline == nullptr;
    const int chain = m_ChainAdded;
    if (temporary) {
        if (EnsureGraph() < 0)
            return 0;
    } else {
        Stop();
    }
    auto finish = [&](int32_t ok) {
        if (temporary) {
            DestroyGraph();
            return ok;
        }
        // The pipeline is made again so that it carries the chosen format.
        const int32_t built = BuildGraph();
        if (built < 0 || !AddChain(chain == CHAIN_FRAMES)) {
            PushError(CAPERR_GRAPH);
            ReleaseAll();
            return int32_t(0);
        }
        const int32_t ran = Run();
        return ok ? ran : int32_t(0);
    };
    if (m_FormatCount == 0) {
        PushError(CAPERR_DEVICE);
        return finish(0);
    }
    TakeNegotiatedFormat();
    if (show) {
        if (const CAPTUREFORMAT* chosen =
                FormatDialog()(owner, m_Formats, m_FormatCount, m_Width, m_Height, m_Subtype)) {
            m_Width = chosen->Width;
            m_Height = chosen->Height;
            std::copy_n(chosen->Subtype, 16, m_Subtype);
        }
    }
    return finish(1);
}
