#pragma once
// A double click as a user makes it: QTest's own sends the second press
// alone and leaves the button held, so that every later move of the test
// program is a drag of the widget it clicked.
#include <QPoint>
#include <Qt>

class QWidget;

namespace zmtest {

void DoubleClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);

}  // namespace zmtest
