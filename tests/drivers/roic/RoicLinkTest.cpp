// The ROIC serial link against simulated boards on ptys.
#include "drivers/roic/RoicLink.h"
#include "platform/SerialPort.h"
#include "tests/drivers/roic/RoicTestSupport.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

using namespace zmtest;

namespace {

// Owns one handle for a test's scope, so a failed ASSERT, which returns early, still disconnects
// before it destroys. Where it is declared after the board and the ports, it goes before them.
struct CONTROLLER {
    ROIC_CONTROLLER* handle = ROIC_CreateController();
    ~CONTROLLER()
    {
        ROIC_DisconnectDevice(handle);
        ROIC_DestroyController(handle);
    }
};

// Tests only position 0 of each event, so a prefix found later in the text does not count; with no
// events yet the answer is false.
bool HasEvent(const CSimRoicBoard& board, const std::string& prefix)
{
    for (const std::string& event : board.Events()) {
        if (event.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

}  // namespace

// The 38 bytes are 19 values, each followed by 20: the four of `l` stand after 4C, the seven of
// `c` after 43.
TEST(RoicLink, RegisterFrameGoesOutAsThe38Bytes)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CNoWaits noWaits;
    CSimRoicBoard board;
    CRoicPorts ports({board.PortPath()});
    CONTROLLER controller;
    ASSERT_EQ(ROIC_ConnectDevice(controller.handle), 1);
    EXPECT_EQ(ROIC_GetLastDebugMessage(), "Found Device at: " + board.PortPath());
    const uint8_t l[4] = {0x01, 0x02, 0x03, 0x04};
    const uint8_t c[7] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    EXPECT_EQ(ROIC_WriteRegData(controller.handle, l, c), 38);
    // The write returns before the board's thread need have read the bytes, so the event is
    // awaited; front() then has an element to read.
    ASSERT_TRUE(WaitUntil([&] { return HasEvent(board, "register"); }));
    EXPECT_EQ(board.Events().front(), "register 50 20 01 20 00 20 00 20 00 20 4C 20 01 20 02 20 03 20 04 20 43 20 0A "
                                      "20 0B 20 0C 20 0D 20 0E 20 0F 20 10 20 00 20");
}

TEST(RoicLink, RefusesWhatItCannotSend)
{
    CNoWaits noWaits;
    CONTROLLER controller;  // never connected
    const uint8_t byte = 50;
    const uint8_t l[4] = {}, c[7] = {};
    int32_t samples[4096];
    EXPECT_EQ(ROIC_WriteData(controller.handle, &byte, 1), -1);
    EXPECT_EQ(ROIC_WriteRegData(controller.handle, l, c), -1);
    EXPECT_EQ(ROIC_ReadFrame64x64(controller.handle, samples), 0);
    EXPECT_EQ(ROIC_ConnectDevice(nullptr), 0);
    EXPECT_EQ(ROIC_WriteData(nullptr, &byte, 1), -1);
    ROIC_DisconnectDevice(nullptr);
    ROIC_DestroyController(nullptr);

    CSimRoicBoard board;
    CRoicPorts ports({board.PortPath()});
    // Connected from here on, so the refusals below come from the arguments and not from a missing
    // connection.
    ASSERT_EQ(ROIC_ConnectDevice(controller.handle), 1);
    EXPECT_EQ(ROIC_WriteData(controller.handle, &byte, 0), -1);
    EXPECT_EQ(ROIC_WriteData(controller.handle, nullptr, 1), -1);
    EXPECT_EQ(ROIC_WriteRegData(controller.handle, nullptr, c), -1);
    EXPECT_EQ(ROIC_ReadFrame64x64(controller.handle, nullptr), 0);
}

TEST(RoicLink, WithoutABoardTheSearchFails)
{
    CRoicPorts ports({});
    CONTROLLER controller;
    EXPECT_EQ(ROIC_ConnectDevice(controller.handle), 0);
    // The dlopen test compares the same text, so a change of wording has to reach both.
    EXPECT_STREQ(ROIC_GetLastDebugMessage(), "AutoFind FAILED: Cannot find VID_0483&PID_5740 in Windows Registry.");
}

TEST(RoicLink, OtherIdsAreNotTheBoard)
{
    CSimRoicBoard board;
    CSimPortFinder finder({board.PortPath()});
    // The board's port is still listed, so the product id alone makes the search fail.
    finder.m_ProductId = 0x5741;  // a generic adapter of the same maker
    RoicSetPortFinder(&finder);
    CONTROLLER controller;
    EXPECT_EQ(ROIC_ConnectDevice(controller.handle), 0);
    EXPECT_EQ(RoicCountBoards(), 0);
    // The link was given a pointer to a local. The checks above are EXPECT, which does not return,
    // so this reset is reached before the finder goes.
    RoicSetPortFinder(nullptr);
}

TEST(RoicLink, ConnectingTwiceOpensOnce)
{
    CSimRoicBoard board;
    CRoicPorts ports({board.PortPath()});
    CONTROLLER controller;
    EXPECT_EQ(ROIC_ConnectDevice(controller.handle), 1);
    EXPECT_EQ(ROIC_ConnectDevice(controller.handle), 1);
    // The port is held by the first open: another controller finds none.
    CONTROLLER other;
    EXPECT_EQ(ROIC_ConnectDevice(other.handle), 0);
}

// A controller destroyed while connected lets the board go.
TEST(RoicLink, DestroyingAConnectedControllerFreesTheBoard)
{
    CSimRoicBoard board;
    CRoicPorts ports({board.PortPath()});
    // A bare handle, because the test destroys it midway and CONTROLLER would destroy it a second
    // time.
    ROIC_CONTROLLER* first = ROIC_CreateController();
    ASSERT_EQ(ROIC_ConnectDevice(first), 1);
    ROIC_DestroyController(first);
    CONTROLLER second;
    EXPECT_EQ(ROIC_ConnectDevice(second.handle), 1);
    EXPECT_EQ(ROIC_GetLastDebugMessage(), "Found Device at: " + board.PortPath());
}

TEST(RoicLink, APortSomeoneHoldsIsSkipped)
{
    CSimRoicBoard first, second;
    // The held port is listed first, so the search has to go past it to reach the second board.
    CRoicPorts ports({first.PortPath(), second.PortPath()});
    CSerialPort holder;
    ASSERT_TRUE(holder.Open(first.PortPath(), 115200));
    CONTROLLER controller;
    ASSERT_EQ(ROIC_ConnectDevice(controller.handle), 1);
    EXPECT_EQ(ROIC_GetLastDebugMessage(), "Found Device at: " + second.PortPath());
}

TEST(RoicLink, FrameIsAssembledFromTheLine)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CReadLimits patient(kPatientSilenceMs, kPatientFrameMs);
    CSimRoicBoard board;
    board.SetLevel(0x1234);
    CRoicPorts ports({board.PortPath()});
    CONTROLLER controller;
    ASSERT_EQ(ROIC_ConnectDevice(controller.handle), 1);
    const uint8_t request = '2';
    int32_t samples[4096] = {};
    // Sample 0 carries the board's frame number and the other samples checked carry the level. A
    // second round shows that the first read left no bytes behind to shift the next frame.
    for (int32_t frame = 1; frame <= 2; ++frame) {
        ASSERT_EQ(ROIC_WriteData(controller.handle, &request, 1), 1);
        ASSERT_EQ(ROIC_ReadFrame64x64(controller.handle, samples), 1);
        EXPECT_EQ(samples[0], frame);
        EXPECT_EQ(samples[1], 0x1234);
        EXPECT_EQ(samples[4095], 0x1234);
    }
}

TEST(RoicLink, ASilentOrVanishedBoardFailsTheRead)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CSimRoicBoard board;
    board.SetSilent(true);
    CRoicPorts ports({board.PortPath()});
    CONTROLLER controller;
    ASSERT_EQ(ROIC_ConnectDevice(controller.handle), 1);
    const uint8_t request = '2';
    int32_t samples[4096];
    // Silence does not stop the line from taking the request; only the read fails, once its limits
    // run out.
    EXPECT_EQ(ROIC_WriteData(controller.handle, &request, 1), 1);
    EXPECT_EQ(ROIC_ReadFrame64x64(controller.handle, samples), 0);
    // The controller is still connected as the board goes, so the failures below come from the
    // lost line.
    board.Unplug();
    EXPECT_EQ(ROIC_ReadFrame64x64(controller.handle, samples), 0);
    EXPECT_EQ(ROIC_WriteData(controller.handle, &request, 1), -1);
}

// A text handed out stays readable while other threads set new ones.
TEST(RoicLinkConcurrency, LastMessageStaysValidWhileReplaced)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CSimRoicBoard board;
    std::atomic<bool> stop{false};
    // A failed ASSERT in here leaves only the lambda, so the thread ends and the join below still
    // returns.
    std::thread reader([&] {
        while (!stop) {
            const char* text = ROIC_GetLastDebugMessage();
            ASSERT_GT(std::strlen(text), 0u);
        }
    });
    // Even rounds list no port and set the failure text, odd rounds find the board and set the
    // other, so the message keeps changing under the reader. Each round's controller is destroyed
    // at its end, which frees the port for the next odd round.
    for (int i = 0; i < 50; ++i) {
        CRoicPorts ports(i % 2 ? std::vector<std::string>{board.PortPath()} : std::vector<std::string>{});
        CONTROLLER controller;
        ROIC_ConnectDevice(controller.handle);
    }
    // Set before the join, or the reader would loop on and the join would not return.
    stop = true;
    reader.join();
}
