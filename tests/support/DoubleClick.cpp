#include "tests/support/DoubleClick.h"

#include <QTest>
#include <QWidget>

namespace zmtest {

void DoubleClick(QWidget* widget, Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at)
{
    QTest::mouseClick(widget, button, modifiers, at);
    QTest::mouseDClick(widget, button, modifiers, at);
    // The second release, which ends a real double click.
    QTest::mouseRelease(widget, button, modifiers, at);
}

}  // namespace zmtest
