#pragma once
// The image window of a camera, for the dialogs that set marks the window's
// capture thread reads (the long-exposure start). The main window, which
// owns the image windows, installs the lookup once.
#include <cstdint>

class CImageDlg;

using IMAGEWINDOWLOOKUP = CImageDlg* (*)(int32_t camera);

// lookup answers the window of camera 0 or 1; null removes it.
void SetImageWindowLookup(IMAGEWINDOWLOOKUP lookup);
// The window of camera (0 or 1); null when none is installed.
CImageDlg* ImageWindowOfCamera(int32_t camera);
