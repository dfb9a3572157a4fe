#include "dialogs/TabPageDlg.h"

#include "app/AppMessages.h"
#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"
#include "dialogs/SpinButtonCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

// Line-style names, strings 3222-3226, for the pen styles solid to
// dash-dot-dot.
constexpr uint32_t kFirstStyleText = 3222;
constexpr int kStyleCount = 5;

}  // namespace

CTabPageDlg::CTabPageDlg(int id, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(id));
}

void CTabPageDlg::RequestOverlayRedraw()
{
    const int active = theApp.m_ActiveCamera & 1;
    if (theApp.m_Camera[active].m_CaptureMode != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd.data(), WM_IMAGE_PARAM_CHANGED, WPARAM(active));
    if (theApp.m_TwoCameraMode && theApp.m_Camera[1 - active].m_CaptureMode != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd.data(), WM_IMAGE_PARAM_CHANGED, WPARAM(1 - active));
}

void CTabPageDlg::SetEditText(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text)
        emit edit->textChanged(text);
    else
        edit->setText(text);
}

void CTabPageDlg::AddSettingRow(QGridLayout* layout, int row, const QString& label,
                                std::initializer_list<QWidget*> widgets)
{
    layout->addWidget(MakeLabel(this, label), row, 0);
    layout->addLayout(MakeRow(widgets), row, 1);
}

CColorBox* CTabPageDlg::MakeColourBox(int id, std::function<bool(COLORREF&)> get, std::function<void(COLORREF)> store)
{
    auto* box = new CColorBox(id, this);
    box->m_Colour = [get] {
        COLORREF colour = 0;
        get(colour);
        return colour;
    };
    box->m_Store = [this, store](COLORREF colour) {
        if (m_Initialized)
            store(colour);
        update();
    };
    return box;
}

CColorBox* CTabPageDlg::ColourBox(int id, SETTINGGETTER<COLORREF> setting)
{
    return MakeColourBox(
        id,
        [setting](COLORREF& colour) {
            const COLORREF* value = setting();
            colour = value ? *value : 0;
            return value != nullptr;
        },
        [setting](COLORREF colour) {
            if (COLORREF* value = setting())
                WriteOverlaySettings([&] { *value = colour; });
        });
}

CColorBox* CTabPageDlg::ColourBox(int id, SETTINGGETTER<int32_t> setting)
{
    return ColourBox(id, SETTINGGETTER<COLORREF>([setting] { return reinterpret_cast<COLORREF*>(setting()); }));
}

QLineEdit* CTabPageDlg::NumberEdit(int editId, int spinId, int low, int high, SETTINGGETTER<int32_t> setting)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(editId));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    auto* spin = new CSpinButtonCtrl(spinId, this);
    spin->SetBuddy(edit);
    spin->SetRange(low, high);
    const int32_t* value = setting();
    const int32_t shown = value ? *value : 0;
    spin->SetPos(std::clamp(shown, low, high));
    SetEditInt(edit, shown);
    connect(edit, &QLineEdit::textChanged, this, [this, edit, low, high, setting] {
        int32_t* target = setting();
        if (!m_Initialized || !target)
            return;
        const int32_t clamped = std::clamp(EditInt(edit), int32_t(low), int32_t(high));
        WriteOverlaySettings([&] { *target = clamped; });
    });
    return edit;
}

QCheckBox* CTabPageDlg::Check(int id, const char* japanese, const char* english, SETTINGGETTER<int32_t> setting)
{
    QCheckBox* box = MakeCheckBox(this, id, LangText(japanese, english));
    const int32_t* value = setting();
    box->setChecked(value && *value != 0);
    connect(box, &QCheckBox::toggled, this, [this, setting](bool on) {
        int32_t* target = setting();
        if (m_Initialized && target)
            WriteOverlaySettings([&] { *target = on ? 1 : 0; });
    });
    return box;
}

QComboBox* CTabPageDlg::StyleCombo(int id, SETTINGGETTER<int32_t> setting)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(id));
    for (int i = 0; i < kStyleCount; ++i)
        combo->addItem(theApp.LoadText(kFirstStyleText + uint32_t(i)));
    const int32_t* value = setting();
    combo->setCurrentIndex(value ? *value : -1);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, setting](int index) {
        int32_t* target = setting();
        if (m_Initialized && target && index >= 0)
            WriteOverlaySettings([&] { *target = index; });
    });
    return combo;
}

CFontBox* CTabPageDlg::MakeFontBox(int boxId, int buttonId, SETTINGGETTER<LOGFONTW> font,
                                   std::function<bool(COLORREF&)> get, std::function<void(COLORREF)> store)
{
    auto* box = new CFontBox(boxId, this);
    box->m_Get = [font, get](LOGFONTW& f, COLORREF& colour) {
        const LOGFONTW* value = font();
        if (!value || !get(colour))
            return false;
        f = *value;
        return true;
    };
    box->m_Store = [this, font, store](const LOGFONTW& f, COLORREF colour) {
        LOGFONTW* target = font();
        if (!m_Initialized || !target)
            return;
        WriteOverlaySettings([&] { *target = f; });
        store(colour);
    };
    QPushButton* button = MakePushButton(this, buttonId, LangText("変更", "Change"));
    connect(button, &QPushButton::clicked, box, &CFontBox::ChooseFont);
    return box;
}

CFontBox* CTabPageDlg::FontBox(int boxId, int buttonId, SETTINGGETTER<LOGFONTW> font, SETTINGGETTER<COLORREF> colour)
{
    return MakeFontBox(
        boxId, buttonId, font,
        [colour](COLORREF& c) {
            const COLORREF* value = colour();
            c = value ? *value : 0;
            return value != nullptr;
        },
        [colour](COLORREF c) {
            if (COLORREF* value = colour())
                WriteOverlaySettings([&] { *value = c; });
        });
}

CFontBox* CTabPageDlg::FontBox(int boxId, int buttonId, SETTINGGETTER<LOGFONTW> font, SETTINGGETTER<int32_t> colour)
{
    return FontBox(boxId, buttonId, font,
                   SETTINGGETTER<COLORREF>([colour] { return reinterpret_cast<COLORREF*>(colour()); }));
}
