#pragma once
// A stopped recording's file is finished on the window's finisher thread:
// a test that reads the file, or the report of a finish that failed, first
// waits for it.
#include <gtest/gtest.h>

class CImageDlg;

namespace zmtest {

// Waits (with its deadline) until the window finishes no file, then runs
// what the finish posted to the window's thread (a failure's report).
::testing::AssertionResult AwaitRecordingFinished(CImageDlg& window);

}  // namespace zmtest
