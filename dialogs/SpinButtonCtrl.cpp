/*
 * Steps a number that the control shares with an optional buddy edit. Both arrows end in Step,
 * which starts from the edit's number if there is one, clamps the result and writes it to the
 * position and the edit.
 */
#include "dialogs/SpinButtonCtrl.h"

#include "dialogs/DialogControls.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>

CSpinButtonCtrl::CSpinButtonCtrl(int id, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(id));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto makeArrow = [&](Qt::ArrowType arrow, int delta) {
        auto* button = new QToolButton(this);
        button->setArrowType(arrow);
        // A held arrow repeats its clicked signal, one step each time.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setIconSize(QSize(6, 6));
        connect(button, &QToolButton::clicked, this, [this, delta] { Step(delta); });
        layout->addWidget(button);
        return button;
    };
    m_Up = makeArrow(Qt::UpArrow, 1);
    m_Down = makeArrow(Qt::DownArrow, -1);
    // As high as the edit beside it.
    const QLineEdit probe;
    setFixedSize(16, probe.sizeHint().height());
}

void CSpinButtonCtrl::SetRange(int lower, int upper)
{
    m_Lower = int16_t(lower);
    m_Upper = int16_t(upper);
}

void CSpinButtonCtrl::SetRange32(int lower, int upper)
{
    m_Lower = lower;
    m_Upper = upper;
}

void CSpinButtonCtrl::SetPos(int position)
{
    m_Pos = int16_t(position);
}

void CSpinButtonCtrl::Step(int delta)
{
    int from = m_Pos;
    if (m_Buddy)
        ReadEditInt(m_Buddy, &from);
    // The limits may be set in either order, while clamp needs the lower one first.
    const int low = std::min(m_Lower, m_Upper);
    const int high = std::max(m_Lower, m_Upper);
    // The sum is made in 64 bits so that it cannot overflow. With range 1 to 9, stepping down from
    // a typed 20 gives 19, cut to 9.
    m_Pos = int(std::clamp<int64_t>(int64_t(from) + delta, low, high));
    if (m_Buddy)
        SetEditInt(m_Buddy, m_Pos);
}
