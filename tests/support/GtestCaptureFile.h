#pragma once
// GoogleTest captures standard error (around each death test) into a file it
// makes as "/tmp/gtest_captured_stream.XXXXXX", whatever TMPDIR says, and
// removes it when the capture ends: a test program ended meanwhile left it in
// /tmp, unmarked and nobody's. The test programs' own mkstemp takes that one
// name: the file is made in the temporary folder under a marked name and
// unlinked at once (a file of no name, gone with the process however it
// ends), and GoogleTest is handed "/proc/self/fd/<n>" of a descriptor kept
// for it, which its read opens again and its removal closes. Every other
// call goes to the system's functions as it is.
namespace zmtest {

// Called at the start of main: the functions above are linked in with it.
void KeepGtestCapturesInTheTemporaryFolder();

// Whether name is one GoogleTest was given for a capture by the functions
// above, and its descriptor is still kept.
bool IsKeptGtestCapture(const char* name);

}  // namespace zmtest
