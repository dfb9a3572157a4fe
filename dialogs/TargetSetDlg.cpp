/*
 * Builds the circle settings out of small helpers that tie a control to one int32_t of
 * theApp.m_Target by its address. A change goes to StoreOverlaySetting at once, so closing has
 * nothing to apply. The centre also flows the other way: OnCentreTimer compares it with m_LastPosX
 * and m_LastPosY and refreshes the edits, while OnEditChanged keeps that pair in step with typing.
 * The controls must exist before OnInitDialog starts the tick.
 */
#include "dialogs/TargetSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/SpinButtonCtrl.h"
#include "platform/UiFont.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimerEvent>
#include <QVBoxLayout>

// Each control is filled before its change handler is connected, so that
// setting the dialog up writes nothing back.

namespace {

// Line-style names, strings 3222-3226, for the pen styles solid to
// dash-dot-dot.
constexpr uint32_t kTargetSetFirstStyleText = 3222;
// Also the length of the run of string ids: 3222 + 4 = 3226 is the last one loaded. An item's
// position is the pen style stored.
constexpr int kTargetSetStyleCount = 5;

}  // namespace

CTargetSetDlg::CTargetSetDlg(QWidget* parent) : CModelessSetDlg(WM_TARGETSET_CLOSED, parent)
{
    setObjectName("160");
    setWindowTitle(LangText("サークル設定", "Circle Settings"));
    CreateControls();
    adjustSize();
    OnInitDialog();
}

QCheckBox* CTargetSetDlg::Check(int id, const char* japanese, const char* english, int32_t* setting)
{
    QCheckBox* box = MakeCheckBox(this, id, LangText(japanese, english));
    box->setChecked(*setting != 0);
    // The handler keeps the setting's address, so the setting must outlive the dialog; passing
    // this as the context ends the connection with the dialog.
    connect(box, &QCheckBox::toggled, this, [setting](bool on) { StoreOverlaySetting(*setting, on ? 1 : 0); });
    return box;
}

QComboBox* CTargetSetDlg::StyleCombo(int id, int32_t* setting)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(id));
    for (int i = 0; i < kTargetSetStyleCount; ++i)
        combo->addItem(theApp.LoadText(kTargetSetFirstStyleText + uint32_t(i)));
    // A stored style outside 0 to 4 selects no item, and the setting keeps its value until the
    // user picks one.
    combo->setCurrentIndex(*setting);
    connect(combo, &QComboBox::currentIndexChanged, this, [setting](int index) { StoreOverlaySetting(*setting, index); });
    return combo;
}

QLineEdit* CTargetSetDlg::Edit(int id, int32_t* setting)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
    SetEditInt(edit, *setting);
    connect(edit, &QLineEdit::textChanged, this, [this, edit, setting] { OnEditChanged(edit, setting); });
    return edit;
}

CColorBox* CTargetSetDlg::ColourBox(int id, int32_t* setting)
{
    auto* box = new CColorBox(id, this);
    // COLORREF is unsigned and the setting signed; the casts here and in m_Store keep the same 32
    // bits, so a colour survives the round trip.
    box->m_Colour = [setting] { return COLORREF(*setting); };
    box->m_Store = [setting](COLORREF c) { StoreOverlaySetting(*setting, int32_t(c)); };
    return box;
}

CSpinButtonCtrl* CTargetSetDlg::Spin(int id, QLineEdit* buddy, int lower, int upper, int position)
{
    auto* spin = new CSpinButtonCtrl(id, this);
    // The edit's handler is already connected, so a text change made through the spin reaches
    // OnEditChanged just like a typed one.
    spin->SetBuddy(buddy);
    spin->SetRange(lower, upper);
    spin->SetPos(position);
    return spin;
}

QWidget* CTargetSetDlg::CreateCentreGroup()
{
    TARGETOPTIONS& t = theApp.m_Target;
    auto* group = new QGroupBox(LangText("中心座標", "Center"), this);
    auto* layout = new QVBoxLayout(group);
    // Both edits are made before the row because their spins take them as buddies, and they are
    // kept as members for the tick.
    m_PosX = Edit(1150, &t.Pos.x);
    m_PosY = Edit(1151, &t.Pos.y);
    layout->addLayout(MakeRow({MakeLabel(group, QStringLiteral("X")), m_PosX, Spin(1152, m_PosX, 0, TARGET_POS_MAX, t.Pos.x),
                           MakeLabel(group, QStringLiteral("Y")), m_PosY,
                           Spin(1153, m_PosY, 0, TARGET_POS_MAX, t.Pos.y)}));
    layout->addWidget(Check(1147, "座標をテキストで表示する", "Show the coordinates as text", &t.ShowText));
    return group;
}

QWidget* CTargetSetDlg::CreateLineGroup()
{
    TARGETOPTIONS& t = theApp.m_Target;
    auto* group = new QGroupBox(LangText("クロスライン", "Cross line"), this);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(Check(1138, "ラインを表示", "Show the lines", &t.ShowCrossLine));
    CColorBox* colour = ColourBox(1148, &t.LineColor);
    layout->addLayout(
        MakeRow({StyleCombo(1140, &t.LinePenStyle), MakeLabel(group, LangText("ライン色", "Line color")), colour}));
    return group;
}

QWidget* CTargetSetDlg::CreateCircleGroup()
{
    TARGETOPTIONS& t = theApp.m_Target;
    auto* group = new QGroupBox(LangText("サークル", "Circles"), this);
    auto* layout = new QGridLayout(group);
    layout->addWidget(Check(1139, "サークルを表示", "Show the circles", &t.ShowCircle), 0, 0, 1, 2);
    layout->addWidget(StyleCombo(1141, &t.CirclePenStyle), 1, 0);
    layout->addLayout(MakeRow({MakeLabel(group, LangText("ライン色", "Line color")), ColourBox(1149, &t.CircleColor)}), 1, 1);
    QLineEdit* count = Edit(1144, &t.CircleNum);
    layout->addWidget(MakeLabel(group, LangText("サークルの数", "Number of circles")), 2, 0);
    layout->addLayout(MakeRow({count, Spin(1145, count, 1, TARGET_CIRCLES_MAX, t.CircleNum)}), 2, 1);
    m_Unit = new QComboBox(group);
    m_Unit->setObjectName("5032");
    // The position in the list is the stored Unit: 0 um, 1 mm, 2 cm, 3 m, 4 pixel. Inserting or
    // reordering items would change the meaning of values already stored.
    for (const char* prefix : {"u", "m", "c", ""})
        m_Unit->addItem(QStringLiteral("%1m").arg(QLatin1String(prefix)));
    m_Unit->addItem(QStringLiteral("pixel"));
    m_Unit->setCurrentIndex(t.Unit);
    connect(m_Unit, &QComboBox::currentIndexChanged, this,
            [](int index) { StoreOverlaySetting(theApp.m_Target.Unit, index); });
    layout->addWidget(MakeLabel(group, LangText("サークル間ピッチ", "Circle pitch")), 3, 0);
    layout->addLayout(MakeRow({Edit(1146, &t.Interval), m_Unit}), 3, 1);
    // The wording is the reverse of the field's name: ticking the box stores 1 in DrawCenter, and
    // the label says that the cross is then left out.
    layout->addWidget(Check(1142, "中心のクロスラインを描画しない", "Do not draw the center cross", &t.DrawCenter), 4, 0,
                      1, 2);
    layout->addWidget(Check(1143, "サークル間ピッチを画面右下に表示", "Show the circle pitch at the bottom right",
                            &t.ShowPitch),
                      5, 0, 1, 2);
    layout->addWidget(Check(1154, "画像に保存する", "Save in the image", &t.SaveFlg), 6, 0, 1, 2);
    return group;
}

void CTargetSetDlg::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CreateCentreGroup());
    layout->addWidget(CreateLineGroup());
    layout->addWidget(CreateCircleGroup());
    layout->addWidget(MakeLabel(this, LangText("※円が真円にならない場合、X方向とY方向の\n校正値が異なっている可能性があります。",
                                               "* If the circles are not round, the X and Y\n"
                                               "calibrations may differ.")));
    QPushButton* close = MakePushButton(this, 2, LangText("閉じる", "Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &CTargetSetDlg::OnClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void CTargetSetDlg::OnInitDialog()
{
    PlacePopupAboveLeftOfCursor(this);
    // The edits were filled from this same centre in CreateControls, so the first tick finds a
    // difference only if the centre has moved since.
    m_LastPosX = theApp.m_Target.Pos.x;
    m_LastPosY = theApp.m_Target.Pos.y;
    StartTick(TARGET_CENTRE_PERIOD);
}

void CTargetSetDlg::OnEditChanged(QLineEdit* edit, int32_t* setting)
{
    const int32_t value = EditInt(edit);
    StoreOverlaySetting(*setting, value);
    // Notes what the edit now shows, so that the next tick does not take the user's own typing for
    // a centre moved elsewhere and rewrite the text under the cursor.
    if (edit == m_PosX)
        m_LastPosX = value;
    else if (edit == m_PosY)
        m_LastPosY = value;
}

void CTargetSetDlg::OnCentreTimer()
{
    // One copy serves the whole tick, so that the test, the edit and the remembered value agree
    // even if the centre changes meanwhile. With 100 remembered and the centre dragged to x = 250,
    // the edit gets 250.
    const POINT pos = theApp.m_Target.Pos;
    if (pos.x != m_LastPosX) {
        SetEditInt(m_PosX, pos.x);
        // Set here too, because an edit whose text stays the same emits no textChanged, and
        // OnEditChanged would not run.
        m_LastPosX = pos.x;
    }
    if (pos.y != m_LastPosY) {
        SetEditInt(m_PosY, pos.y);
        m_LastPosY = pos.y;
    }
}
