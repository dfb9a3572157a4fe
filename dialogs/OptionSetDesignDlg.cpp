/*
 * Edits the layout flags, the language, the camera dialog switch and the order of the panel's
 * sections, all held in theApp. The constructor builds and connects the widgets, then OnInitDialog
 * fills them from the settings. The language is written as soon as it is picked; the other choices
 * wait in the widgets until Apply. Each line of the order list carries its section value as item
 * data, so moving lines is all it takes to change the order that Apply reads from top to bottom.
 */
#include "dialogs/OptionSetDesignDlg.h"

#include "app/LanguageChoice.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/OptionSetRules.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The section texts form a run of string numbers: section 2 loads 3163.
constexpr uint32_t kFirstSectionText = 3161;
constexpr uint32_t kJapaneseText = 3134;
constexpr uint32_t kEnglishText = 3135;

QGroupBox* MakeDesignGroup(QWidget* parent, const char* japanese, const char* english)
{
    return new QGroupBox(LangText(japanese, english), parent);
}

}  // namespace

COptionSetDesignDlg::COptionSetDesignDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("109"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    QGroupBox* place = MakeDesignGroup(this, "配置", "Placement");
    auto* placeColumn = new QVBoxLayout(place);
    m_MenuLeft = MakeCheckBox(place, 1015, LangText("メニューを左に配置する", "Place the panel on the left"));
    m_StripTop = MakeCheckBox(place, 1016, LangText("サムネイルを上に配置する", "Place the thumbnails at the top"));
    m_StripFirst = MakeCheckBox(place, 1017, LangText("メニューよりもサムネイルを優先して配置する", "Place the thumbnails before the panel"));
    placeColumn->addWidget(m_MenuLeft);
    placeColumn->addWidget(m_StripTop);
    placeColumn->addWidget(m_StripFirst);
    layout->addWidget(place, 0, 0, 1, 2);

    QGroupBox* language = MakeDesignGroup(this, "言語", "Language");
    auto* languageColumn = new QVBoxLayout(language);
    m_Language = new QComboBox(language);
    m_Language->setObjectName(QStringLiteral("1096"));
    languageColumn->addWidget(m_Language);
    languageColumn->addWidget(MakeLabel(language, LangText("※再起動後有効になります", "* Takes effect at the next start")));
    layout->addWidget(language, 1, 0);

    QGroupBox* start = MakeDesignGroup(this, "起動時", "At start-up");
    auto* startColumn = new QVBoxLayout(start);
    m_CameraSelect = MakeCheckBox(start, 1114, LangText("カメラ設定ダイアログを表示する", "Show the camera dialog"));
    startColumn->addWidget(m_CameraSelect);
    startColumn->addStretch(1);
    layout->addWidget(start, 1, 1);

    QGroupBox* order = MakeDesignGroup(this, "メニュー並び替え", "Panel order");
    auto* orderRow = new QHBoxLayout(order);
    m_Order = new QListWidget(order);
    m_Order->setObjectName(QStringLiteral("1115"));
    m_Order->setFixedHeight(m_Order->fontMetrics().height() * 8 + 8);
    // The two-camera page gives 1116 to its start-up box too, so the number alone does not tell
    // the two controls apart.
    m_Up = MakePushButton(order, 1116, QString::fromUtf8("↑"));
    m_Down = MakePushButton(order, 1117, QString::fromUtf8("↓"));
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_Up);
    buttons->addWidget(m_Down);
    buttons->addStretch(1);
    orderRow->addWidget(m_Order);
    orderRow->addLayout(buttons);
    layout->addWidget(order, 2, 0, 1, 2);
    layout->setRowStretch(3, 1);

    connect(m_Up, &QPushButton::clicked, this, [this] { OnMoveUp(); });
    connect(m_Down, &QPushButton::clicked, this, [this] { OnMoveDown(); });
    connect(m_Language, &QComboBox::currentIndexChanged, this, [this] { OnLanguageSelChange(); });
    OnInitDialog();
}

void COptionSetDesignDlg::OnInitDialog()
{
    const DESIGNOPTIONS& design = theApp.m_Design;
    m_MenuLeft->setChecked(design.MenuLR != 0);
    m_StripTop->setChecked(design.TNTB != 0);
    m_StripFirst->setChecked(design.TNPriority != 0);
    m_CameraSelect->setChecked(theApp.m_ShowCameraSelect != 0);
    {
        // The signal is already connected here. Adding the first entry to an empty box selects it,
        // which would store that language through OnLanguageSelChange before the setting is read
        // below: with English set, adding Japanese first would overwrite it.
        const QSignalBlocker blocker(m_Language);
        m_Language->clear();
        if (theApp.m_JapaneseResource)
            m_Language->addItem(theApp.LoadText(kJapaneseText), LANGUAGE_JAPANESE);
        if (theApp.m_EnglishResource)
            m_Language->addItem(theApp.LoadText(kEnglishText), LANGUAGE_ENGLISH);
        // A stored language whose resource is not loaded is not found; the index -1 then shows no
        // choice and leaves the setting alone.
        m_Language->setCurrentIndex(m_Language->findData(theApp.m_LanguageSelect));
    }
    int32_t lines[OPTION_ORDER_LINES];
    OrderListFromSettings(theApp.m_Category.Number, lines);
    // Deletes the old lines, so a repeated call does not double the list.
    m_Order->clear();
    for (const int32_t section : lines) {
        // Giving the list as parent appends the item and makes the list its owner.
        auto* item = new QListWidgetItem(theApp.LoadText(kFirstSectionText + uint32_t(section)), m_Order);
        item->setData(Qt::UserRole, section);
    }
}

void COptionSetDesignDlg::Apply()
{
    DESIGNOPTIONS& design = theApp.m_Design;
    design.MenuLR = m_MenuLeft->isChecked() ? 1 : 0;
    design.TNTB = m_StripTop->isChecked() ? 1 : 0;
    design.TNPriority = m_StripFirst->isChecked() ? 1 : 0;
    theApp.m_ShowCameraSelect = m_CameraSelect->isChecked() ? 1 : 0;
    const std::vector<int32_t> values = OrderValues();
    // Bounded by both lengths: a longer list cannot write past the settings, and a shorter one
    // leaves the remaining entries as they were.
    for (size_t i = 0; i < values.size() && i < size_t(OPTION_ORDER_LINES); ++i)
        theApp.m_Category.Number[i] = values[i];
}

std::vector<int32_t> COptionSetDesignDlg::OrderValues() const
{
    std::vector<int32_t> values;
    for (int i = 0; i < m_Order->count(); ++i)
        values.push_back(m_Order->item(i)->data(Qt::UserRole).toInt());
    return values;
}

void COptionSetDesignDlg::MoveSelected(int32_t delta)
{
    const int from = m_Order->currentRow();
    const int to = from + delta;
    // With no line selected from is -1, and moving down would give a valid target of 0, so from
    // needs its own test.
    if (m_Order->count() < 2 || from < 0 || to < 0 || to >= m_Order->count())
        return;
    // takeItem hands the item to the caller until insertItem gives it back to the list. The target
    // needs no correction for the gap: moving B down in A, B, C takes row 1 and inserts at row 2
    // of A, C, giving A, C, B.
    QListWidgetItem* item = m_Order->takeItem(from);
    m_Order->insertItem(to, item);
    // Taking the item out moved the selection elsewhere; putting it back lets repeated presses
    // carry the same line on.
    m_Order->setCurrentRow(to);
}

void COptionSetDesignDlg::OnMoveUp()
{
    MoveSelected(-1);
}

void COptionSetDesignDlg::OnMoveDown()
{
    MoveSelected(1);
}

void COptionSetDesignDlg::OnLanguageSelChange()
{
    const QVariant module = m_Language->currentData();
    // Without a current entry the data is invalid, and toInt would store 0 as the language.
    if (module.isValid())
        theApp.m_LanguageSelect = module.toInt();
}
