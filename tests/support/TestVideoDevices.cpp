/*
 * Registers an in-process GStreamer device provider and builds the elements of the devices it
 * lists. A probe turns each entry of g_Devices into a device object; asked for an element, that
 * object parses its source text, links a caps filter behind it and wraps both in a bin whose
 * streaming tasks get new threads. Weak references to these bins let StopTestVideoDevices end
 * their streams later. The device table and the element list have a lock each.
 */
#include "tests/support/TestVideoDevices.h"

#include "platform/MediaRuntime.h"

#include <gst/gst.h>

#include <list>
#include <mutex>
#include <thread>

namespace {

std::mutex g_DevicesLock;
std::vector<zmtest::TESTVIDEODEVICE> g_Devices;

// The elements the devices made, while they live: a stop ends their streams.
std::mutex g_ElementsLock;
// A list, because GObject keeps the address of each GWeakRef: an entry must stay where it is while
// others are added or erased.
std::list<GWeakRef> g_Elements;

void KeepElement(GstElement* element)
{
    std::lock_guard lock(g_ElementsLock);
    g_weak_ref_init(&g_Elements.emplace_back(), element);
}

}  // namespace

extern "C" {

struct ZmTestVideoDevice {
    // The parent instance must come first: GObject, and the casts below, treat a pointer to the
    // device as a pointer to its parent.
    GstDevice parent;
    // The device's own copy of the pipeline text, set by the probe after construction and freed in
    // finalize.
    gchar* source;
};

// The device's element: its source followed by a filter of the formats the
// device offers, so that it delivers nothing else, like a real device.
struct ZmTestVideoDeviceClass {
    GstDeviceClass parent_class;
};

G_DEFINE_TYPE(ZmTestVideoDevice, zm_test_video_device, GST_TYPE_DEVICE)

// The streaming thread of a simulated device is a new thread each time it
// starts, never one the media framework kept from an earlier pipeline: its
// thread pool hands a kept thread over in a way ThreadSanitizer cannot see,
// so everything set up before the start would look raced. A real device's
// thread is reused the same way; only the checker needs this.
struct ZmFreshThreadPool {
    GstTaskPool parent;
};
struct ZmFreshThreadPoolClass {
    GstTaskPoolClass parent_class;
};
G_DEFINE_TYPE(ZmFreshThreadPool, zm_fresh_thread_pool, GST_TYPE_TASK_POOL)

static void zm_fresh_thread_pool_prepare(GstTaskPool*, GError**) {}
static void zm_fresh_thread_pool_cleanup(GstTaskPool*) {}

// The heap-allocated thread is itself the id GStreamer hands back to join, which waits for it and
// deletes it. Each push therefore needs its join, or the thread object stays behind.
static gpointer zm_fresh_thread_pool_push(GstTaskPool*, GstTaskPoolFunction function, gpointer data, GError**)
{
    return new std::thread([function, data] { function(data); });
}

static void zm_fresh_thread_pool_join(GstTaskPool*, gpointer id)
{
    auto* thread = static_cast<std::thread*>(id);
    thread->join();
    delete thread;
}

static void zm_fresh_thread_pool_class_init(ZmFreshThreadPoolClass* klass)
{
    // Prepare and cleanup do nothing, as the pool holds no threads between tasks.
    GstTaskPoolClass* pool = GST_TASK_POOL_CLASS(klass);
    pool->prepare = zm_fresh_thread_pool_prepare;
    pool->cleanup = zm_fresh_thread_pool_cleanup;
    pool->push = zm_fresh_thread_pool_push;
    pool->join = zm_fresh_thread_pool_join;
}
static void zm_fresh_thread_pool_init(ZmFreshThreadPool*) {}

// The device's bin gives the tasks of its elements that pool as they are made.
struct ZmTestDeviceBin {
    GstBin parent;
};
struct ZmTestDeviceBinClass {
    GstBinClass parent_class;
};
G_DEFINE_TYPE(ZmTestDeviceBin, zm_test_device_bin, GST_TYPE_BIN)

static void zm_test_device_bin_handle_message(GstBin* bin, GstMessage* message)
{
    // The CREATE status is posted before the task's thread starts, the moment at which its pool
    // can still be replaced. The message comes synchronously through the bin, so the new pool is
    // in place when the task starts.
    if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_STREAM_STATUS) {
        GstStreamStatusType type;
        GstElement* owner = nullptr;
        gst_message_parse_stream_status(message, &type, &owner);
        const GValue* object = gst_message_get_stream_status_object(message);
        if (type == GST_STREAM_STATUS_TYPE_CREATE && object && G_VALUE_HOLDS(object, GST_TYPE_TASK)) {
            // Made at the first such message and shared by the tasks of all these bins until the
            // process ends.
            static GstTaskPool* pool = GST_TASK_POOL(g_object_new(zm_fresh_thread_pool_get_type(), nullptr));
            gst_task_set_pool(GST_TASK(g_value_get_object(object)), pool);
        }
    }
    // The parent's handler takes over the message and passes it on, so it must run for other
    // message types too.
    GST_BIN_CLASS(zm_test_device_bin_parent_class)->handle_message(bin, message);
}

static void zm_test_device_bin_class_init(ZmTestDeviceBinClass* klass)
{
    GST_BIN_CLASS(klass)->handle_message = zm_test_device_bin_handle_message;
}
static void zm_test_device_bin_init(ZmTestDeviceBin*) {}

static GstElement* zm_test_video_device_create_element(GstDevice* device, const gchar* name)
{
    auto* self = reinterpret_cast<ZmTestVideoDevice*>(device);
    GError* error = nullptr;
    // TRUE makes ghost pads for the unlinked pads of the description, which gives the source bin
    // the output linked to the filter below. The error text is dropped; a null element alone
    // counts as failure.
    GstElement* source = gst_parse_bin_from_description(self->source, TRUE, &error);
    if (error)
        g_error_free(error);
    if (!source)
        return nullptr;
    GstElement* offered = gst_element_factory_make("capsfilter", nullptr);
    // The caps come with a reference of their own, and the filter takes another when the property
    // is set, so this one is released.
    GstCaps* caps = gst_device_get_caps(device);
    g_object_set(offered, "caps", caps, nullptr);
    gst_caps_unref(caps);
    GstElement* bin = GST_ELEMENT(g_object_new(zm_test_device_bin_get_type(), "name", name, nullptr));
    gst_bin_add_many(GST_BIN(bin), source, offered, nullptr);
    gst_element_link(source, offered);
    // The ghost pad makes the filter's output the bin's only output, so a consumer gets just the
    // formats offered.
    GstPad* pad = gst_element_get_static_pad(offered, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", pad));
    gst_object_unref(pad);
    // Held weakly, so the list does not keep the bin alive after its owners let it go.
    KeepElement(bin);
    return bin;
}

static void zm_test_video_device_finalize(GObject* object)
{
    g_free(reinterpret_cast<ZmTestVideoDevice*>(object)->source);
    G_OBJECT_CLASS(zm_test_video_device_parent_class)->finalize(object);
}

static void zm_test_video_device_class_init(ZmTestVideoDeviceClass* klass)
{
    GST_DEVICE_CLASS(klass)->create_element = zm_test_video_device_create_element;
    G_OBJECT_CLASS(klass)->finalize = zm_test_video_device_finalize;
}

static void zm_test_video_device_init(ZmTestVideoDevice* self)
{
    self->source = nullptr;
}

struct ZmTestVideoProvider {
    GstDeviceProvider parent;
};
struct ZmTestVideoProviderClass {
    GstDeviceProviderClass parent_class;
};

G_DEFINE_TYPE(ZmTestVideoProvider, zm_test_video_provider, GST_TYPE_DEVICE_PROVIDER)

static GList* zm_test_video_provider_probe(GstDeviceProvider*)
{
    // The lock is held for the whole probe, so a list set meanwhile shows up entirely or not at
    // all.
    std::lock_guard lock(g_DevicesLock);
    GList* list = nullptr;
    for (const zmtest::TESTVIDEODEVICE& device : g_Devices) {
        GstCaps* caps = gst_caps_from_string(device.Caps.c_str());
        GstStructure* properties = gst_structure_new("properties", "device.path", G_TYPE_STRING, "/nonexistent",
                                                     nullptr);
        auto* made = static_cast<ZmTestVideoDevice*>(g_object_new(
            zm_test_video_device_get_type(), "display-name", device.Name.c_str(), "caps", caps, "device-class",
            "Video/Source", "properties", properties, nullptr));
        // The source is a plain field, not a GObject property, so it is copied in after
        // construction. A device already made thus keeps its text when g_Devices is replaced.
        made->source = g_strdup(device.Source.c_str());
        gst_caps_unref(caps);
        gst_structure_free(properties);
        list = g_list_append(list, made);
    }
    return list;
}

static void zm_test_video_provider_class_init(ZmTestVideoProviderClass* klass)
{
    GstDeviceProviderClass* provider = GST_DEVICE_PROVIDER_CLASS(klass);
    provider->probe = zm_test_video_provider_probe;
    gst_device_provider_class_set_static_metadata(provider, "Test video devices", "Source/Video",
                                                  "Simulated video devices of the tests", "ZorMeasure");
}

static void zm_test_video_provider_init(ZmTestVideoProvider*) {}

}  // extern "C"

namespace zmtest {

namespace {

void RegisterProvider()
{
    gst_device_provider_register(nullptr, "zmtestvideo", GST_RANK_PRIMARY, zm_test_video_provider_get_type());
    // GST_RANK_NONE is the lowest rank asked for here, so the list holds the providers of every
    // rank from there up, including the one just registered, which the name check leaves alone.
    GList* factories = gst_device_provider_factory_list_get_device_providers(GST_RANK_NONE);
    for (GList* item = factories; item; item = item->next) {
        GstPluginFeature* feature = GST_PLUGIN_FEATURE(item->data);
        if (g_strcmp0(gst_plugin_feature_get_name(feature), "zmtestvideo") != 0)
            gst_plugin_feature_set_rank(feature, GST_RANK_NONE);
    }
    gst_plugin_feature_list_free(factories);
}

}  // namespace

void InstallTestVideoDevices(std::vector<TESTVIDEODEVICE> devices)
{
    // GStreamer must be running before a provider can be registered. The registration happens once
    // per process; later calls only swap the table, which the next probe reads.
    MediaStartup();
    static std::once_flag registered;
    std::call_once(registered, RegisterProvider);
    std::lock_guard lock(g_DevicesLock);
    g_Devices = std::move(devices);
}

void StopTestVideoDevices()
{
    std::lock_guard lock(g_ElementsLock);
    for (auto it = g_Elements.begin(); it != g_Elements.end();) {
        // Yields a strong reference, or null once the bin is gone. The reference keeps the bin
        // alive while the event is sent and is dropped after it; a dead entry is cleared before
        // its memory goes with the erase.
        auto* element = static_cast<GstElement*>(g_weak_ref_get(&*it));
        if (!element) {
            g_weak_ref_clear(&*it);
            it = g_Elements.erase(it);
            continue;
        }
        // The bin hands the end of the stream to its source.
        gst_element_send_event(element, gst_event_new_eos());
        gst_object_unref(element);
        ++it;
    }
}

// A count of 2 gives widths 16 and 18, joined by "; "; a count of 0 gives an empty text.
std::string ManyFormatsCaps(int count)
{
    std::string caps;
    for (int i = 0; i < count; ++i) {
        if (i)
            caps += "; ";
        caps += "video/x-raw,format=BGR,width=" + std::to_string(16 + 2 * i) + ",height=16,framerate=30/1";
    }
    return caps;
}

}  // namespace zmtest
