#include "platform/WindowTitle.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>

namespace {

constexpr int kTitleBarPadding = 8;  // around the text and each button, pixels
constexpr int kTitleBarIcons = 4;    // the window's icon and three buttons

}  // namespace

int TitleBarWidth(const QString& title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    const int button = metrics.height() + kTitleBarPadding;
    return metrics.horizontalAdvance(title) + kTitleBarIcons * button + 2 * kTitleBarPadding;
}
