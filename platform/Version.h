#pragma once
// The program's file version, set by the build.
const char16_t* GetFileVersionText();
