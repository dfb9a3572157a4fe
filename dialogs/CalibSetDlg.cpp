/*
 * Runs the window in which the user picks, creates, deletes and edits named calibrations. The
 * combo's rows stand in the same order as the records of theApp.m_ScaleChain, so a row index
 * doubles as a chain position and as theApp.m_Scale.Select. Changes made here to these shared
 * settings go through WriteOverlaySettings. OnNew and OnDelete change the combo with its signals
 * blocked and then call OnSelChange themselves, which refills both pages. While m_Initialized is 0
 * the timer tick does nothing, so it cannot apply pages that are only half filled.
 */
#include "dialogs/CalibSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/CalibSetDlgRules.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/TabCalibScaleDlg.h"
#include "dialogs/TabCalibrationDlg.h"
#include "dialogs/TabPageDlg.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr uint32_t IDS_CALIB_DELETE = 3220;
constexpr uint32_t IDS_CALIB_EXISTS = 3221;
// The calibration that is never deleted.
const QString kDefaultName = QStringLiteral("Default");

// The whole text must match, case included, so "lens" and "Lens" count as two calibrations.
bool ListedIn(const QComboBox* combo, const QString& name)
{
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i) == name)
            return true;
    return false;
}

}  // namespace

CCalibSetDlg::CCalibSetDlg(QWidget* parent) : CModelessSetDlg(WM_CALIBSET_CLOSED, parent)
{
    setObjectName("6222");
    setWindowTitle(LangText("校正値設定", "Calibration Settings"));
    CreateControls();
    adjustSize();
    OnInitDialog();
}

QString CCalibSetDlg::Caption()
{
    return QString::fromStdU16String(std::u16string(TextView(theApp.m_Caption)));
}

void CCalibSetDlg::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    m_Combo = new QComboBox(this);
    m_Combo->setObjectName("6200");
    m_Combo->setEditable(true);
    // Enter in the edit line must not add a row: a row without a record in the chain would break
    // the match between row index and chain position.
    m_Combo->setInsertPolicy(QComboBox::NoInsert);
    m_Combo->setCompleter(nullptr);  // a name is taken as typed
    m_Combo->setMinimumWidth(m_Combo->fontMetrics().horizontalAdvance(QStringLiteral("0")) * 24);
    QPushButton* create = MakePushButton(this, 6201, LangText("新規作成", "New"));
    QPushButton* remove = MakePushButton(this, 6202, LangText("削除", "Delete"));
    connect(create, &QPushButton::clicked, this, &CCalibSetDlg::OnNew);
    connect(remove, &QPushButton::clicked, this, &CCalibSetDlg::OnDelete);
    auto* top = new QHBoxLayout;
    top->addWidget(m_Combo, 1);
    top->addWidget(create);
    top->addWidget(remove);
    layout->addLayout(top);

    m_Tab = new QTabWidget(this);
    m_Tab->setObjectName("6203");
    // Both tab captions stay whole: no arrows to scroll them and no shortened text.
    m_Tab->setUsesScrollButtons(false);
    m_Tab->setElideMode(Qt::ElideNone);
    m_CalibrationPage = new CTabCalibrationDlg(m_Tab);
    m_ScalePage = new CTabCalibScaleDlg(m_Tab);
    m_Tab->addTab(m_CalibrationPage, LangText("校正", "Calibration"));
    m_Tab->addTab(m_ScalePage, LangText("スケール", "Scale"));
    layout->addWidget(m_Tab);

    QPushButton* close = MakePushButton(this, 2, LangText("閉じる", "Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &CCalibSetDlg::OnClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void CCalibSetDlg::OnInitDialog()
{
    PlacePopupLeftOfCursor(this);
    // A stored selection past the end gives null here, not the last record; the combo then shows
    // no row and both boxes start unchecked.
    const SCALEPARAM* selected = CalibrationWithin(theApp.m_ScaleChain, theApp.m_Scale.Select);
    {
        const QSignalBlocker blocker(m_Combo);
        for (const SCALEPARAM* scale = theApp.m_ScaleChain.m_Head; scale; scale = scale->Next)
            m_Combo->addItem(CalibrationNameOf(*scale));
        // The first item added to an empty combo becomes current by itself, so the row is set
        // explicitly, to -1 when nothing is selected.
        m_Combo->setCurrentIndex(selected ? theApp.m_Scale.Select : -1);
    }
    // Connected only after the filling, so that opening the dialog does not run OnSelChange and
    // write Select.
    connect(m_Combo, &QComboBox::currentIndexChanged, this, &CCalibSetDlg::OnSelChange);
    m_CalibrationPage->m_ShowCal->setChecked(selected && theApp.m_Scale.ShowCAL != 0);
    m_ScalePage->m_ShowScale->setChecked(selected && theApp.m_Scale.ShowScale != 0);
    m_CalibrationPage->ShowCalibration(selected);
    m_ScalePage->ShowCalibration(selected);
    if (selected) {
        m_CalibrationPage->RefreshLabels();
        m_ScalePage->RefreshUnits();
    }
    // The pages are complete now; the tick started next may apply them.
    m_Initialized = 1;
    StartTick(CALIBRATION_PERIOD);
}

void CCalibSetDlg::ShowSelected()
{
    // A position past the end shows the last record, so scale is null only for an empty chain.
    const SCALEPARAM* scale = CalibrationAt(theApp.m_ScaleChain, theApp.m_Scale.Select);
    m_CalibrationPage->ShowCalibration(scale);
    m_ScalePage->ResetPosition();
    m_ScalePage->ShowCalibration(scale);
    if (scale) {
        const QString name = CalibrationNameOf(*scale);
        // The message carries only a pointer to the UTF-16 text, so name has to live until the
        // call returns.
        SendMessageW(MainWindow(), WM_SET_STATUS_TEXT, 1, LPARAM(name.utf16()));
    }
}

// Runs from the combo's signal and also directly from OnNew and OnDelete. A negative index,
// meaning no row, leaves Select and the pages as they are.
void CCalibSetDlg::OnSelChange(int index)
{
    if (index < 0 || !m_CalibrationPage || !m_ScalePage)
        return;
    WriteOverlaySettings([index] { theApp.m_Scale.Select = index; });
    m_Initialized = 0;
    ShowSelected();
    m_Initialized = 1;
    // The reference cross, the scale bar and the target's pitch shown are
    // now this calibration's (a deletion may leave the index as it was).
    RequestOverlayRedraw();
}

// Appends a calibration at the end of both the combo and the chain and selects it. An empty name
// is ignored, and a listed one is refused with a message.
void CCalibSetDlg::OnNew()
{
    if (!m_CalibrationPage || !m_ScalePage)
        return;
    const QString name = CalibrationName(m_Combo->currentText());
    if (name.isEmpty())
        return;
    // Tested after the name was shortened: a 70-unit text whose first 63 units equal a listed name
    // is a duplicate too.
    if (ListedIn(m_Combo, name)) {
        MessageBoxW(this, theApp.LoadText(IDS_CALIB_EXISTS), Caption(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_Initialized = 0;
    const SCALEPARAM scale = NewCalibration(name, theApp.m_ScaleChain.m_Count);
    const int index = m_Combo->count();
    {
        // The row is added before its record. With three calibrations, OnSelChange(3) at this
        // point would show the third one, since CalibrationAt stops at the last.
        const QSignalBlocker blocker(m_Combo);
        m_Combo->addItem(name);
        m_Combo->setCurrentIndex(index);
    }
    WriteOverlaySettings([&] {
        theApp.m_ScaleChain.AddCopy(scale);
        theApp.m_Scale.Select = index;
    });
    OnSelChange(index);
    WriteOverlaySettings([] { theApp.m_Scale.ShowCAL = 1; });
    m_CalibrationPage->m_ShowCal->setChecked(true);
    m_Initialized = 1;
    // The new reference cross shows at once in a stopped window.
    RequestOverlayRedraw();
}

void CCalibSetDlg::OnDelete()
{
    const int index = m_Combo->currentIndex();
    if (!m_CalibrationPage || !m_ScalePage || index < 0)
        return;
    const QString entry = m_Combo->itemText(index);
    const SCALEPARAM* scale = CalibrationWithin(theApp.m_ScaleChain, index);
    // Either the row's text or the record's name being the default is enough to refuse.
    if (entry == kDefaultName || (scale && CalibrationNameOf(*scale) == kDefaultName))
        return;
    QString question = theApp.LoadText(IDS_CALIB_DELETE);
    // Replaced as plain text, not by a printf call, so percent signs in a name stay as typed.
    question.replace(QStringLiteral("%s"), entry);
    if (MessageBoxW(this, question, Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    {
        const QSignalBlocker blocker(m_Combo);
        m_Combo->removeItem(index);
        // The row above takes over: deleting row 2 selects row 1, and deleting row 0 selects the
        // new row 0.
        m_Combo->setCurrentIndex(index > 0 ? index - 1 : 0);
    }
    // Only the record the entry named goes.
    WriteOverlaySettings([&] {
        CScaleChain& chain = theApp.m_ScaleChain;
        if (chain.SeekIndex(index) && CalibrationNameOf(*chain.m_Current) == entry)
            chain.RemoveCurrent();
    });
    // Called by hand because the combo's signals were blocked, and because deleting row 0 can
    // leave the index at 0.
    OnSelChange(m_Combo->currentIndex());
}

// Skips the tick while the pages are being filled and when the chain is empty.
void CCalibSetDlg::OnCalibrationTimer()
{
    if (!m_Initialized || !CalibrationAt(theApp.m_ScaleChain, theApp.m_Scale.Select))
        return;
    m_CalibrationPage->RefreshLabels();
    m_CalibrationPage->Apply();
    m_ScalePage->RefreshUnits();
}

void CCalibSetDlg::OnClose()
{
    // With no row selected this stores -1, which the next opening shows as no selection again.
    const int index = m_Combo->currentIndex();
    WriteOverlaySettings([index] {
        theApp.m_Scale.Select = index;
        theApp.m_Scale.ShowCAL = 0;
    });
    // The tick stops before the base class announces the closing, after which the main window
    // deletes the dialog.
    StopTick();
    CModelessSetDlg::OnClose();
}
