#pragma once
// The texts a window shows the user, each with the width it has and the
// width it needs: the text-fit checks of the screenshot tests. Pictures of
// the windows go to the folder ZM_DIALOG_SHOTS names, for looking at them.
#include <QString>
#include <string>
#include <vector>

class QWidget;

namespace zmtest {

// A text the user reads: the widget showing it, the width it has and the
// width it needs.
struct SHOWNTEXT {
    const QWidget* widget;
    QString text;
    int has;
    int needs;
};

// The texts of the widget's visible labels, check boxes, radio buttons,
// push buttons, group titles, list lines and drop-down list entries.
std::vector<SHOWNTEXT> ShownTexts(QWidget& window);

// The screen resolutions the text-fit checks lay windows out at, their
// fonts grown with them.
inline constexpr int kTextFitDpis[] = {96, 108, 120, 132, 144, 168, 192, 240, 288};

// The texts of the widget's visible labels, each with the height of its text
// box left in view against the height it needs: a box is cut by its parent's
// edges, by the inside of a frame it starts in, and by a widget stacked over
// it (text labels let what lies under them show).
std::vector<SHOWNTEXT> ShownTextHeights(QWidget& window);

// Where a shown text is: "<name> <class> "<text>"".
std::string DescribeShownText(const char* name, const SHOWNTEXT& shown);

// With ZM_DIALOG_SHOTS set, saves the window's picture there as
// <name>_<ja|en>.png (language 0 Japanese); a failed save fails the test.
void ShootIfAsked(const char* name, QWidget& window, int language);

}  // namespace zmtest
