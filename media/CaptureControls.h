#pragma once
// The adjustable controls of a video device (brightness, exposure, white
// balance and the like), as the device's controls dialog shows them. The
// program reads them from the device node; tests install their own set.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

typedef struct _GstDevice GstDevice;

enum : int32_t {
    CAPTURE_CONTROL_INTEGER = 1,
    CAPTURE_CONTROL_BOOLEAN = 2,
    CAPTURE_CONTROL_MENU = 3,
};

struct CAPTURECONTROL {
    uint32_t Id = 0;
    int32_t Type = CAPTURE_CONTROL_INTEGER;
    QString Name;
    int32_t Minimum = 0;
    int32_t Maximum = 0;
    int32_t Step = 1;
    int32_t Default = 0;
    std::vector<std::pair<int32_t, QString>> Items;  // menu: value and text
};

class ICaptureControls {
public:
    virtual ~ICaptureControls() = default;
    virtual std::vector<CAPTURECONTROL> List() = 0;
    virtual bool Get(uint32_t id, int32_t& value) = 0;
    virtual bool Set(uint32_t id, int32_t value) = 0;
};

using CaptureControlsOpener = std::function<std::unique_ptr<ICaptureControls>(GstDevice*)>;

// The controls of a listed device; null when it has none that can be reached.
std::unique_ptr<ICaptureControls> OpenCaptureControls(GstDevice* device);
// Replaces how controls are opened (an empty opener restores the device node's).
void SetCaptureControlsOpener(CaptureControlsOpener opener);
