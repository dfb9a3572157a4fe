#pragma once
// The priority of the threads that move frames from a camera: the lowest
// round-robin real-time level, above the user's programs and below the
// system's own real-time threads (the kernel's interrupt threads among
// them), and sharing its core with others of its level.
#include <thread>

// Asks that level for the thread; without the right to it the thread keeps
// its normal priority. True when the system granted it.
bool SetCaptureThreadPriority(std::thread::native_handle_type thread);
