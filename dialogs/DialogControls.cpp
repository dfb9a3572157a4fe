/*
 * Parses edit text into bounded integers, sets up slider, edit and spin triples, writes overlay
 * settings and builds widgets named by id. ParseDlgNumber does the scanning and ParseDlgInt
 * narrows its result to 32 bits; EditInt and ReadEditInt differ in what a bad text gives.
 * StoreOverlaySetting changes a setting under the measurement chain's lock and calls
 * RequestOverlayRedraw once the lock is released.
 */
#include "dialogs/DialogControls.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <mutex>

QString LangText(const char* japanese, const char* english)
{
    return theApp.m_Language == 1 ? QString::fromUtf8(english) : QString::fromUtf8(japanese);
}

bool ParseDlgNumber(const QString& text, int64_t* value)
{
    constexpr int64_t kWidest = int64_t(1) << 40;
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t'))
        ++i;
    const bool negative = i < text.size() && text[i] == u'-';
    if (negative)
        ++i;
    // An empty text, blanks alone or a lone minus sign stop here; a plus sign or a trailing blank
    // fails in the loop.
    if (i == text.size())
        return false;
    int64_t number = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        // Capping at each digit keeps the product within 64 bits however long the text is. The cap
        // is still above INT32_MAX, so ParseDlgInt rejects such a number instead of wrapping it.
        number = std::min(number * 10 + (text[i].unicode() - u'0'), kWidest);
    }
    *value = negative ? -number : number;
    return true;
}

bool ParseDlgInt(const QString& text, int32_t* value)
{
    *value = 0;
    int64_t number = 0;
    if (!ParseDlgNumber(text, &number) || number > INT32_MAX || number < INT32_MIN)
        return false;
    *value = int32_t(number);
    return true;
}

int32_t EditInt(const QLineEdit* edit)
{
    int32_t value = 0;
    // The result can be ignored: ParseDlgInt sets value to 0 before it parses.
    ParseDlgInt(edit->text(), &value);
    return value;
}

bool ReadEditInt(const QLineEdit* edit, int* value)
{
    int32_t number = 0;
    if (!ParseDlgInt(edit->text(), &number))
        return false;
    *value = number;
    return true;
}

void SetEditInt(QLineEdit* edit, int32_t value)
{
    edit->setText(QString::number(value));
}

void BindSliderEditSpin(CTrackBar* slider, QLineEdit* edit, CSpinButtonCtrl* spin, int min, int max, int position,
                        int tick)
{
    {
        const QSignalBlocker blocker(slider);
        slider->setRange(min, max);
    }
    slider->SetTic(tick);
    slider->SetPosQuiet(position);
    spin->SetRange(min, max);
    spin->SetBuddy(edit);
    spin->SetPos(position);
    const QSignalBlocker blocker(edit);
    SetEditInt(edit, position);
}

void SetSpinSliderPos(CSpinButtonCtrl* spin, CTrackBar* slider, int value)
{
    spin->SetPos(value);
    slider->SetPosQuiet(value);
}

void RequestOverlayRedraw()
{
    // The mask leaves 0 or 1, so 1 - active is the other camera's index.
    const int active = theApp.m_ActiveCamera & 1;
    if (theApp.m_Camera[active].m_CaptureMode != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd.data(), WM_IMAGE_PARAM_CHANGED, WPARAM(active));
    if (theApp.m_TwoCameraMode && theApp.m_Camera[1 - active].m_CaptureMode != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd.data(), WM_IMAGE_PARAM_CHANGED, WPARAM(1 - active));
}

void StoreOverlaySetting(int32_t& setting, int32_t value)
{
    {
        // The block ends the lock before the redraw request. SendMessageW returns only after the
        // message is handled, so a handler that needs this lock would wait on it if it were still
        // held. An equal value returns without a redraw.
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        if (setting == value)
            return;
        setting = value;
    }
    RequestOverlayRedraw();
}

QPushButton* MakePushButton(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Qt makes buttons inside a dialog auto-default, which lets Enter press one of them.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, int id, const QString& text)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int id)
{
    auto* label = new QLabel(text, parent);
    if (id >= 0)
        label->setObjectName(QString::number(id));
    return label;
}

QHBoxLayout* MakeRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets)
        row->addWidget(w);
    row->addStretch(1);
    return row;
}
