/*
 * A line edit that beeps and swallows a typed printable non-digit before QLineEdit sees it.
 */
#include "dialogs/NumberEdit.h"

#include <QApplication>
#include <QKeyEvent>

CNumberEdit::CNumberEdit(int id, QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QString::number(id));
}

bool CNumberEdit::IsDigitText(const QString& text)
{
    // Unprintable characters pass, so Backspace and Enter still reach the edit.
    for (const QChar c : text)
        if (c.isPrint() && (c < u'0' || c > u'9'))
            return false;
    return true;
}

void CNumberEdit::keyPressEvent(QKeyEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier) && !IsDigitText(event->text())) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}
