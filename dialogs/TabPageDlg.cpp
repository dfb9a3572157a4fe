/*
 * Supplies the controls from which the settings pages are built. Each helper takes a getter that
 * returns a pointer to a setting, or null when there is none, shows the value and hands changes to
 * Store. The getter is kept and called anew instead of its pointer, so a control follows a setting
 * that moves or disappears. Controls that show a value at once are filled before their signal is
 * connected, so building a page stores nothing through them.
 */
#include "dialogs/TabPageDlg.h"

#include "app/AppMessages.h"
#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/FontBox.h"
#include "dialogs/SpinButtonCtrl.h"
#include "measure/MeasureBase.h"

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
constexpr uint32_t kTabPageFirstStyleText = 3222;
// The combo index is added to the first text, so index 4 loads string 3226.
constexpr int kTabPageStyleCount = 5;

}  // namespace

CTabPageDlg::CTabPageDlg(int id, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::number(id));
}

// setText emits textChanged only when the text differs. Emitting it by hand for equal text makes
// the handlers run either way, which pages rely on when they show another calibration whose text
// happens to match.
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

CColorBox* CTabPageDlg::ColourBox(int id, SETTINGGETTER<COLORREF> setting)
{
    auto* box = new CColorBox(id, this);
    // Read through the getter each time the box asks. With no setting it shows colour 0, which is
    // black.
    box->m_Colour = [setting] {
        const COLORREF* value = setting();
        return value ? *value : COLORREF(0);
    };
    box->m_Store = [this, setting](COLORREF colour) {
        Store(setting, colour);
        update();
    };
    return box;
}

CColorBox* CTabPageDlg::ColourBox(int id, SETTINGGETTER<int32_t> setting)
{
    return ColourBox(id, AsColour(setting));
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
    // The spin position is held to the range, while the edit shows the stored number as it is,
    // even when that lies outside.
    spin->SetPos(std::clamp(shown, low, high));
    SetEditInt(edit, shown);
    // Clamps what is stored, not what is shown: with limits 1 and 10, typing 25 stores 10 and the
    // edit keeps 25.
    connect(edit, &QLineEdit::textChanged, this, [this, edit, low, high, setting] {
        Store(setting, std::clamp(EditInt(edit), int32_t(low), int32_t(high)));
    });
    return edit;
}

QCheckBox* CTabPageDlg::Check(int id, const char* japanese, const char* english, SETTINGGETTER<int32_t> setting)
{
    QCheckBox* box = MakeCheckBox(this, id, LangText(japanese, english));
    const int32_t* value = setting();
    // A missing setting shows as unchecked, and so does 0. Other values show as checked.
    box->setChecked(value && *value != 0);
    connect(box, &QCheckBox::toggled, this, [this, setting](bool on) { Store(setting, on ? 1 : 0); });
    return box;
}

QComboBox* CTabPageDlg::StyleCombo(int id, SETTINGGETTER<int32_t> setting)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(id));
    for (int i = 0; i < kTabPageStyleCount; ++i)
        combo->addItem(theApp.LoadText(kTabPageFirstStyleText + uint32_t(i)));
    const int32_t* value = setting();
    // The stored value is itself the index. A missing setting leaves the combo without a current
    // entry, and the handler below does not store that -1.
    combo->setCurrentIndex(value ? *value : -1);
    connect(combo, &QComboBox::currentIndexChanged, this, [this, setting](int index) {
        if (index >= 0)
            Store(setting, index);
    });
    return combo;
}

CFontBox* CTabPageDlg::FontBox(int boxId, int buttonId, SETTINGGETTER<LOGFONTW> font, SETTINGGETTER<COLORREF> colour)
{
    auto* box = new CFontBox(boxId, this);
    box->m_Get = [font, colour](LOGFONTW& f, COLORREF& c) {
        const LOGFONTW* fontValue = font();
        const COLORREF* colourValue = colour();
        // Font and colour count only as a pair. If either is missing, f and c are left untouched
        // and the caller gets false.
        if (!fontValue || !colourValue)
            return false;
        f = *fontValue;
        c = *colourValue;
        return true;
    };
    box->m_Store = [this, font, colour](const LOGFONTW& f, COLORREF c) {
        Store(font, f);
        Store(colour, c);
    };
    QPushButton* button = MakePushButton(this, buttonId, LangText("変更", "Change"));
    connect(button, &QPushButton::clicked, box, &CFontBox::ChooseFont);
    return box;
}

CFontBox* CTabPageDlg::FontBox(int boxId, int buttonId, SETTINGGETTER<LOGFONTW> font, SETTINGGETTER<int32_t> colour)
{
    return FontBox(boxId, buttonId, font, AsColour(colour));
}

void CTabPageDlg::AddStyleRows(QGridLayout* layout, CMeasureBase& style, int firstId)
{
    // Uses five ids in a row from firstId: colour box, width edit, its spin, font box and its
    // button. With firstId 6009 the button is 6013, so a page must keep all five free.
    AddSettingRow(layout, 0, LangText("ライン色", "Line color"), {ColourBox(firstId, SettingOf(style.m_PenColor))});
    QLineEdit* width = NumberEdit(firstId + 1, firstId + 2, 1, kMaxPenWidth, SettingOf(style.m_PenWidth));
    AddSettingRow(layout, 1, LangText("ライン幅", "Line width"), {width, Control<QWidget>(firstId + 2)});
    CFontBox* font = FontBox(firstId + 3, firstId + 4, SettingOf(style.m_Font), SettingOf(style.m_TextColor));
    AddSettingRow(layout, 2, LangText("フォント", "Font"), {font, Control<QWidget>(firstId + 4)});
}

SETTINGGETTER<COLORREF> CTabPageDlg::AsColour(SETTINGGETTER<int32_t> setting)
{
    // A colour kept as an int32 setting holds the same bits.
    return [setting] { return reinterpret_cast<COLORREF*>(setting()); };
}

void CTabPageDlg::ShowOnly(bool onlyShow, const std::function<void()>& fill)
{
    // The earlier value is put back instead of a plain 1, so a call made while the page is still
    // being set up does not switch storing on too soon.
    const int32_t initialized = m_Initialized;
    if (onlyShow)
        m_Initialized = 0;
    fill();
    m_Initialized = initialized;
}
