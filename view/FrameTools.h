#pragma once
// What the frame processor asks of its image window: the tool windows that
// take every processed frame, the view that partial processing keeps to,
// and the user-interface thread's part of a measured white balance. Called
// on the processing threads; each answer posts to the user-interface thread
// or reads a published copy, never waits for it.
#include "imaging/DibImage.h"
#include "view/ViewGeometry.h"

#include <cstdint>

class CCameraContext;

class IFrameTools {
public:
    // A processed frame for the focus meter and the histogram tool.
    virtual void ToolsTakeFrame(const CDibImage& image) = 0;
    // A finished frame: tones (the processed frame) for the multi-focus
    // composition, still for the line profiles.
    virtual void ToolsTakeFinishedFrame(const CDibImage& tones, const CDibImage& still) = 0;
    // The zoom, offsets and picture rectangle as last published.
    virtual VIEWSTATE PublishedView() const = 0;
    // Shows values in controls ids of the open image-settings dialog.
    virtual void ShowImageSettings(const int32_t* ids, const int32_t* values, int32_t count) = 0;
    // Has the user-interface thread publish camera's frame settings again.
    virtual void RepublishFrameSettings(CCameraContext& camera) = 0;

protected:
    ~IFrameTools() = default;
};
