#include "shell/StatusPane.h"

#include <QEvent>
#include <QFontMetrics>
#include <algorithm>

CStatusPane::CStatusPane(QWidget* parent, bool elides) : QLabel(parent), m_Elides(elides)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setTextFormat(Qt::PlainText);
    setIndent(2);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CStatusPane::SetWholeText(const QString& text)
{
    m_Whole = text;
    Elide();
}

void CStatusPane::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Elide();
}

void CStatusPane::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Elide();
}

void CStatusPane::Elide()
{
    const QString shown = m_Elides ? Fitted() : m_Whole;
    if (shown != text())
        setText(shown);
}

QString CStatusPane::Fitted() const
{
    // The label's room for its text: inside the frame, less the margins on
    // both sides and the indent on the aligned side.
    const int room = contentsRect().width() - 2 * margin() - std::max(indent(), 0);
    // The width the label asks for a text (its size hint), which can be a
    // pixel more than the one the cut is made by.
    const QFontMetrics metrics = fontMetrics();
    const auto needs = [&metrics](const QString& text) {
        return metrics.boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), Qt::AlignLeft, text).width();
    };
    if (needs(m_Whole) <= room)
        return m_Whole;
    QString shown;
    for (int cut = room; cut > 0; --cut) {
        shown = metrics.elidedText(m_Whole, Qt::ElideRight, cut);
        if (needs(shown) <= room)
            break;
    }
    return shown;
}
