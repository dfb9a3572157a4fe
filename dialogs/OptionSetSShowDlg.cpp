/*
 * Shows the slide-show settings in theApp.m_Show and writes them back. The constructor builds and
 * connects the controls, then OnInitDialog fills them from the settings. While the page is open,
 * edits only move the spins, and nothing reaches the settings until Apply reads the spins, check
 * boxes and lists.
 */
#include "dialogs/OptionSetSShowDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/OptionSetPage.h"
#include "dialogs/SpinButtonCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// Counted in steps of kMsPerStep, so the interval runs from 0 to 1000 seconds.
constexpr int32_t kIntervalSpinMax = 10000;
constexpr int32_t kClickLines = 7;
constexpr uint32_t kFirstClickText = 3111;

}  // namespace

COptionSetSShowDlg::COptionSetSShowDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("111"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_IntervalEdit = new QLineEdit(this);
    m_IntervalEdit->setObjectName(QStringLiteral("1019"));
    m_IntervalSpin = new CSpinButtonCtrl(1020, this);
    m_SkipEdit = new CNumberEdit(1021, this);
    m_SkipSpin = new CSpinButtonCtrl(1022, this);
    layout->addLayout(MakeSpinRow(this, LangText("表示間隔", "Interval"), m_IntervalEdit, m_IntervalSpin, LangText("秒", "s")));
    layout->addLayout(MakeSpinRow(this, LangText("スキップ個数", "Skip count"), m_SkipEdit, m_SkipSpin, LangText("個", "files")));
    m_Controller = MakeCheckBox(this, 1023, LangText("スライドショウ中はコントローラーを表示する", "Show the controller during the slide show"));
    m_Measure = MakeCheckBox(this, 2204, LangText("測長データがある場合は同時に読み込む", "Load measurement data with the image when there is any"));
    layout->addWidget(m_Controller);
    layout->addWidget(m_Measure);

    QStringList actions;
    // The texts have consecutive ids, 3111 to 3117, and their order fixes the meaning of the
    // stored click values: line k is stored as k.
    for (uint32_t k = 0; k < kClickLines; ++k)
        actions << theApp.LoadText(kFirstClickText + k);
    const char* clicks[4][2] = {{"左クリック", "Left click"}, {"右クリック", "Right click"},
                                {"左ダブルクリック", "Left double click"}, {"右ダブルクリック", "Right double click"}};
    auto* grid = new QGridLayout;
    for (int32_t c = 0; c < 4; ++c) {
        m_Click[c] = MakeOptionList(this, 1024 + c, actions);
        grid->addWidget(MakeLabel(this, LangText(clicks[c][0], clicks[c][1])), c, 0);
        grid->addWidget(m_Click[c], c, 1);
    }
    // The empty third column takes the spare width, which keeps the lists next to their labels.
    grid->setColumnStretch(2, 1);
    layout->addLayout(grid);
    layout->addStretch(1);

    connect(m_IntervalEdit, &QLineEdit::textChanged, this, [this] { OnIntervalChange(); });
    connect(m_SkipEdit, &QLineEdit::textChanged, this, [this] { OnSkipChange(); });
    // Only the interval spin needs this handler, as its edit shows seconds rather than the
    // position itself; the skip spin has its edit as buddy.
    ConnectSpinArrows(m_IntervalSpin, this, [this] { OnVScroll(); });
    // Comes last because it uses every control created above.
    OnInitDialog();
}

void COptionSetSShowDlg::OnInitDialog()
{
    const SLIDESHOWOPTIONS& show = theApp.m_Show;
    BindSecondsSpin(m_IntervalSpin, m_IntervalEdit, 0, kIntervalSpinMax, show.Timer);
    // A stored skip count of 0 or less is raised to 1.
    BindNumberSpin(m_SkipSpin, m_SkipEdit, 1, 1000, show.Skip);
    m_Measure->setChecked(show.Measure != 0);
    m_Controller->setChecked(show.Controller != 0);
    for (int32_t c = 0; c < 4; ++c)
        SelectListValue(m_Click[c], show.Click[c], 0);
}

void COptionSetSShowDlg::Apply()
{
    SLIDESHOWOPTIONS& show = theApp.m_Show;
    // Both numbers come from the spins, not from the edits' text, so what is stored stays within
    // the spin ranges. An interval at position 45 is stored as 4500 ms; a stored 5050 ms loads as
    // position 50 and goes back as 5000.
    show.Timer = SpinMilliseconds(m_IntervalSpin);
    show.Skip = m_SkipSpin->GetPos();
    show.Measure = m_Measure->isChecked() ? 1 : 0;
    show.Controller = m_Controller->isChecked() ? 1 : 0;
    for (int32_t c = 0; c < 4; ++c)
        show.Click[c] = ListValue(m_Click[c], 0);
}

void COptionSetSShowDlg::OnIntervalChange()
{
    SecondsEditChanged(m_IntervalEdit, m_IntervalSpin);
}

void COptionSetSShowDlg::OnSkipChange()
{
    NumberEditChanged(m_SkipEdit, m_SkipSpin);
}

void COptionSetSShowDlg::OnVScroll()
{
    SecondsSpinMoved(m_IntervalSpin, m_IntervalEdit);
}
