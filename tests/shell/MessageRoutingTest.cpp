// Which image windows each of the main window's messages reaches, for one and
// two cameras, each link flag and each active camera.
#include "app/AppMessages.h"
#include "app/MessageRouting.h"
#include "app/ZurazuzApp.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Each routed message is tested against one of these rules. A table row pairs a message with its
// rule, Expected turns the rule into window indexes for a given mode, link flags and active
// camera, and the first test compares that list with what RouteMessage returns. FirstThenSecond
// ignores the active camera and the links.
enum class Reach { None, Active, Linked, FirstThenSecond };

// Link is read only when Rule is Linked; the other rows hold 0 there as filler.
struct ROUTECASE {
    uint32_t Message;
    Reach Rule;
    int Link;  // LINK_* of a Linked rule
};

// The rules as users see them: a camera command reaches the linked windows,
// a file or tool command the active window, a slide-show step every window.
const ROUTECASE kRouteCases[] = {
    {WM_RELAYOUT_IMAGE, Reach::Linked, LINK_SCALE},
    {WM_SET_STATUS_TEXT, Reach::None, 0},
    {WM_RESTART_CAMERA, Reach::FirstThenSecond, 0},
    {WM_STOP_CAPTURE, Reach::Linked, LINK_CAMERA},
    {WM_RESET_CAPTURE, Reach::Linked, LINK_CAMERA},
    {WM_IMAGE_PARAM_CHANGED, Reach::None, 0},
    {WM_SAVE_IMAGE, Reach::Linked, LINK_SAVE},
    {WM_OPEN_IMAGE_FILE, Reach::Active, 0},
    {WM_REDRAW_MAIN, Reach::None, 0},
    {WM_SLIDESHOW_START, Reach::Active, 0},
    {WM_SLIDESHOW_STOP, Reach::FirstThenSecond, 0},
    {WM_SLIDESHOW_AUTO_FORWARD, Reach::FirstThenSecond, 0},
    {WM_SLIDESHOW_AUTO_BACK, Reach::FirstThenSecond, 0},
    {WM_SLIDESHOW_NEXT, Reach::FirstThenSecond, 0},
    {WM_SLIDESHOW_PREV, Reach::FirstThenSecond, 0},
    {WM_SLIDESHOW_STEP_FORWARD, Reach::FirstThenSecond, 0},
    {WM_SLIDESHOW_STEP_BACK, Reach::FirstThenSecond, 0},
    {WM_SLIDESHOW_PAUSE, Reach::FirstThenSecond, 0},
    {WM_THUMBNAIL_SELECT, Reach::None, 0},
    {WM_MEASURESET_CLOSED, Reach::None, 0},
    {WM_RUN_COUNTER, Reach::Active, 0},
    {WM_ALL_IN_FOCUS, Reach::Active, 0},
    {WM_CHANGE_GAIN_MODE, Reach::Active, 0},
    {WM_SHORT_EXPOSURE_MODE, Reach::None, 0},
    {WM_STOP_RECORDING, Reach::None, 0},  // names its window in wParam
};

// Takes just the first Count entries, so whatever the route leaves behind them cannot affect a
// comparison. Vector equality also checks order: {1, 0} would not pass for {0, 1}.
std::vector<int32_t> Windows(const MESSAGEROUTE& r)
{
    return std::vector<int32_t>(r.Window, r.Window + r.Count);
}

std::vector<int32_t> Expected(const ROUTECASE& c, int32_t two, const int32_t* links, int32_t active)
{
    switch (c.Rule) {
    case Reach::None:
        return {};
    case Reach::Active:
        return {active};
    case Reach::Linked:
        // Both conditions are needed: with two cameras, the row's flag clear and window 1 active,
        // the result is {1}; setting the flag makes it {0, 1}.
        return two && links[c.Link] ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{active};
    case Reach::FirstThenSecond:
        return two ? std::vector<int32_t>{0, 1} : std::vector<int32_t>{0};
    }
    return {};
}

TEST(MessageRouting, EveryMessageForEveryModeLinkAndActiveCamera)
{
    // The bound on active follows the mode, so window 1 is active only with two cameras. That
    // gives three mode and window pairs, six cases per link flag with it off and on.
    for (const ROUTECASE& c : kRouteCases)
        for (int32_t two = 0; two <= 1; ++two)
            for (int link = 0; link < LINK_COUNT; ++link)
                for (int32_t on = 0; on <= 1; ++on)
                    for (int32_t active = 0; active <= two; ++active) {
                        // Cleared on every pass so that at most one flag is set; a route that
                        // reads another message's flag then gives a different list.
                        int32_t links[LINK_COUNT] = {};
                        links[link] = on;
                        SCOPED_TRACE(testing::Message() << std::hex << c.Message << std::dec << " two " << two
                                                        << " link " << link << "=" << on << " active " << active);
                        EXPECT_EQ(Windows(RouteMessage(c.Message, two, links, active)),
                                  Expected(c, two, links, active));
                    }
}

TEST(MessageRouting, RecordingFollowsTwoCameraModeAloneNotAnyLink)
{
    int32_t none[LINK_COUNT] = {};
    EXPECT_EQ(Windows(RouteMessage(WM_TOGGLE_RECORDING, 1, none, 1)), (std::vector<int32_t>{0, 1}));
    // The reverse case: every link set but one camera. Active window 1 shows that the result is
    // the active index, not a fixed 0.
    int32_t all[LINK_COUNT];
    std::fill(std::begin(all), std::end(all), 1);
    EXPECT_EQ(Windows(RouteMessage(WM_TOGGLE_RECORDING, 0, all, 1)), (std::vector<int32_t>{1}));
}

TEST(MessageRouting, StopCaptureWithCameraLinkClearReachesOnlyTheActiveWindow)
{
    int32_t links[LINK_COUNT] = {};
    // The other flags are set on purpose: a route consulting either of them would return both
    // windows.
    links[LINK_SCALE] = links[LINK_SAVE] = 1;
    EXPECT_EQ(Windows(RouteMessage(WM_STOP_CAPTURE, 1, links, 1)), (std::vector<int32_t>{1}));
}

TEST(MessageRouting, IndexesAreCheckedOnTheWhole64BitValue)
{
    // The count itself is already out of range. The low 32 bits of 2^32 + 1 are 1, which would
    // pass for a count of 14 if the value were narrowed before the check.
    struct {
        uint64_t wParam;
        int32_t count;
        int32_t expected;
    } cases[] = {
        {0, 14, 0},
        {13, 14, 13},
        {14, 14, -1},
        {(uint64_t(1) << 32) + 1, 14, -1},
        {~uint64_t(0), 2, -1},
        {1, 2, 1},
        {26, 27, 26},
        {27, 27, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CheckedIndex(c.wParam, c.count), c.expected) << c.wParam;
}

}  // namespace
