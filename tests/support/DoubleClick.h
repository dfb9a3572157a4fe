#pragma once
// A double click as a user makes it, as the window system delivers it to a
// widget: the first click (press and release), then the second press as the
// double click itself, and its release. QTest's own sends the double click
// alone and leaves the button held, so that every later move of the test
// program is a drag of the widget it clicked.
#include <QPoint>
#include <Qt>

class QWidget;

namespace zmtest {

void DoubleClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);

}  // namespace zmtest
