#pragma once
// The control panel's navigator against an image window, as a user sees
// them: both read from the pixels the widgets paint now.
#include "imaging/DibImage.h"

#include <gtest/gtest.h>

class CImageDlg;
class CMainDlg;

namespace zmtest {

// Whether the navigator, as the panel paints it, shows the picture that
// `window` shows: the part of the picture visible in the window, less a
// margin (where the navigator draws its frame and a simulated camera stamps
// its frame numbers), is cut into a grid, and the mean colour of every cell
// in the navigator agrees with the window's within a small tolerance. A
// window whose picture is black shows nothing to compare, and fails.
::testing::AssertionResult NavigatorShowsPicture(CMainDlg& main, CImageDlg& window);

// Whether the navigator's red frame, as the panel paints it, lies where the
// part of the picture visible in `window` lies in the navigator: each of its
// four sides is red where it is expected.
::testing::AssertionResult NavigatorFramesView(CMainDlg& main, CImageDlg& window);

// Lets events run until the screen (under X; else what the window system
// holds of the windows) shows in the navigator the window's picture and its
// frame around the window's visible part (a live window renews the
// navigator's copy once a second, the panel repaints it on its timer), at
// most ms; the last answer. Up to `covered` of the parts compared may
// differ: those the window covers with the measurement objects it draws
// over its picture, which the navigator does not show.
::testing::AssertionResult WaitForNavigatorPicture(CMainDlg& main, CImageDlg& window, int ms = 10000,
                                                   int covered = 0);

// A picture of 8, 16 or 24 bits that no other shows alike: a background and
// two rectangles of other values; 16-bit samples whose high and low bytes
// differ, colours whose channels differ.
CDibImage MakeNavigatorPicture(int bits, int width, int height);

}  // namespace zmtest
