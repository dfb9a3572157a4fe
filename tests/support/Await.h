#pragma once
// Waiting in a test for what another thread (or the event loop) brings
// about: every wait has a deadline of its own and fails naming what it
// waited for, so a fault fails its test instead of hanging it until the
// watchdog ends the test program.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace zmtest {

// How long a test waits by default: what it waits for takes milliseconds,
// even under a sanitizer on two busy cores.
std::chrono::milliseconds AwaitLimit();

// Checks condition, calling step between two checks (by default giving up
// the processor), until it holds or limit has passed. Use as
// ASSERT_TRUE(Await(..., "the camera's third frame")).
::testing::AssertionResult Await(const std::function<bool()>& condition, const std::string& what,
                                 const std::function<void()>& step = nullptr,
                                 std::chrono::milliseconds limit = AwaitLimit());

}  // namespace zmtest
