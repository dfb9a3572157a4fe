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

// Where a shown text is: "<name> <class> "<text>"".
std::string DescribeShownText(const char* name, const SHOWNTEXT& shown);

// With ZM_DIALOG_SHOTS set, saves the window's picture there as
// <name>_<ja|en>.png (language 0 Japanese); a failed save fails the test.
void ShootIfAsked(const char* name, QWidget& window, int language);

}  // namespace zmtest
