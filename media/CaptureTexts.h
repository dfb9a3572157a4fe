#pragma once
// Texts of the video-device dialogs, loaded from the string table of the
// chosen language at start-up.
#include <QString>

#include <cstdint>

class CResourceModule;

enum : uint32_t {
    IDS_CAPTURE_CONTROLS = 9301,  // title of a device's controls dialog
    IDS_CAPTURE_FORMAT = 9302,    // title of the format dialog
    IDS_CAPTURE_OK = 9303,
    IDS_CAPTURE_CANCEL = 9304,
    IDS_CAPTURE_CLOSE = 9305,
};

void LoadCaptureTexts(const CResourceModule* module);
// The loaded text; the English text before loading or when the table lacks it.
QString CaptureText(uint32_t id);
