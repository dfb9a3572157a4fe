#pragma once
// The save settings the save tests work with: automatic saves (no dialog),
// names counted from "img0001", BMP files of the frame itself without
// measurements, into a folder for camera 1; the counter starts at 1. The
// settings and both cameras' folders come back when it goes.
#include <string>

#include "app/ZurazuzApp.h"

namespace zmtest {

class CAutoSaveSettings {
public:
    explicit CAutoSaveSettings(const std::string& folder);
    ~CAutoSaveSettings();
    CAutoSaveSettings(const CAutoSaveSettings&) = delete;
    CAutoSaveSettings& operator=(const CAutoSaveSettings&) = delete;

private:
    SAVEOPTIONS m_Save;
    decltype(theApp.m_CurDir) m_CurDir = {};
};

}  // namespace zmtest
