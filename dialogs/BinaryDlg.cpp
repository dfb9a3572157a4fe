/*
 * Edits the active camera's binarisation settings: an on/off flag, a channel and a threshold, each
 * stored at once and copied to the other camera while the two are linked. The threshold runs from
 * the trackbar through the number edit, whose change handler stores it. Flag and threshold changes
 * then notify the main window about cameras that are not live. A timer closes the popup when the
 * pointer leaves it, but treats the open channel list as part of it.
 */
#include "dialogs/BinaryDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DropList.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace {

constexpr int kBinaryTick = 25;
constexpr int kThresholdMax = 255;
constexpr uint32_t IDS_BINARY_CHANNEL_FIRST = 3120;
// The channel names are consecutive string resources, 3120 to 3124, in the order of the stored
// type 0 to 4.
constexpr int kChannels = 5;

}  // namespace

CBinaryDlg::CBinaryDlg(QWidget* parent) : CPopupDlg(119, POPUP_GRACE_PICKER, true, parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 9);
    m_Type = MakeDropList(this, IDC_BINARY_TYPE, {});
    m_Flag = MakeCheckBox(this, IDC_BINARY_FLAG, QString());
    m_Slider = new CTrackBar(IDC_BINARY_SLIDER, this);
    m_Slider->setMinimumWidth(150);
    m_Edit = new CNumberEdit(IDC_BINARY_EDIT, this);
    m_Edit->setFixedWidth(m_Edit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    m_Spin = new CSpinButtonCtrl(IDC_BINARY_SPIN, this);
    layout->addWidget(m_Type);
    layout->addLayout(MakeRow({m_Flag, m_Slider, m_Edit, m_Spin}));
    connect(m_Flag, &QCheckBox::clicked, this, &CBinaryDlg::OnFlagClicked);
    connect(m_Type, &QComboBox::currentIndexChanged, this, &CBinaryDlg::OnTypeChanged);
    connect(m_Edit, &QLineEdit::textChanged, this, &CBinaryDlg::OnThresholdChanged);
    connect(m_Slider, &QSlider::valueChanged, this, &CBinaryDlg::OnSliderMoved);
    adjustSize();
    OnInitDialog();
}

bool CBinaryDlg::ClosesAt(POINT cursor, const RECT& window, bool dropped, const RECT& list)
{
    if (!CursorOutsidePopup(cursor, window, 0))
        return false;
    // The dropped list may reach beyond the window. With a window ending at y 200 and its list at
    // y 300, a pointer over the list at y 250 keeps the popup open; with the list shut, the same
    // position closes it.
    return !(dropped && !CursorOutsidePopup(cursor, list, 0));
}

void CBinaryDlg::OnInitDialog()
{
    PlacePopupAtCursor(this);
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    m_Initialized = 0;
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex];
    {
        // Adding the first item to an empty combo box selects it and signals index 0. Unblocked,
        // OnTypeChanged would store that 0 over the camera's type before it is read below.
        const QSignalBlocker typeBlocker(m_Type), flagBlocker(m_Flag);
        for (int i = 0; i < kChannels; ++i)
            m_Type->addItem(theApp.LoadText(IDS_BINARY_CHANNEL_FIRST + uint32_t(i)));
        // A stored type outside 0 to 4 shows no selection and stays as it is in the camera until
        // the user picks a channel.
        m_Type->setCurrentIndex(camera.m_BinaryType >= 0 && camera.m_BinaryType < kChannels ? camera.m_BinaryType
                                                                                              : -1);
        m_Flag->setChecked(camera.m_BinaryFlg != 0);
    }
    BindSliderEditSpin(m_Slider, m_Edit, m_Spin, 0, kThresholdMax, camera.m_Binary, kBinaryTick);
    m_Initialized = 1;
    // The timer starts before the popup is shown, which is why OnTimer tests for visibility first.
    m_Timer = startTimer(POPUP_CLOSE_PERIOD);
}

bool CBinaryDlg::Linked() const
{
    // This is asked afresh at each change, so a change of the link applies from the next edit on.
    return theApp.m_TwoCameraMode && theApp.m_LinkFlags[LINK_BINARY];
}

void CBinaryDlg::OnFlagClicked(bool checked)
{
    StoreSharedSetting(theApp.m_Camera[m_CameraIndex].m_BinaryFlg, checked ? 1 : 0);
    if (Linked())
        StoreSharedSetting(theApp.m_Camera[1 - m_CameraIndex].m_BinaryFlg, checked ? 1 : 0);
    Refresh();
}

void CBinaryDlg::OnTypeChanged(int index)
{
    StoreSharedSetting(theApp.m_Camera[m_CameraIndex].m_BinaryType, index);
    if (Linked())
        StoreSharedSetting(theApp.m_Camera[1 - m_CameraIndex].m_BinaryType, index);
}

void CBinaryDlg::OnThresholdChanged()
{
    const int32_t threshold = EditInt(m_Edit);
    StoreSharedSetting(theApp.m_Camera[m_CameraIndex].m_Binary, threshold);
    // The trackbar and up-down are brought into line here, so a typed number moves them too.
    SetSpinSliderPos(m_Spin, m_Slider, threshold);
    if (Linked())
        StoreSharedSetting(theApp.m_Camera[1 - m_CameraIndex].m_Binary, threshold);
    Refresh();
}

void CBinaryDlg::OnSliderMoved(int position)
{
    // Writing the edit triggers OnThresholdChanged, which does the storing; the trackbar itself
    // stores nothing. Movements during set-up are dropped.
    if (m_Initialized)
        SetEditInt(m_Edit, position);
}

void CBinaryDlg::Refresh()
{
    // The index is 0 or 1, so this is the other camera. Each camera's capture mode is tested on
    // its own: with one live and one stopped, only the stopped one gets a message, and the second
    // camera counts only while linked.
    const int32_t other = 1 - m_CameraIndex;
    if (theApp.m_Camera[m_CameraIndex].m_CaptureMode.load() != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd, WM_IMAGE_PARAM_CHANGED, WPARAM(m_CameraIndex));
    if (Linked() && theApp.m_Camera[other].m_CaptureMode.load() != CAPTURE_LIVE)
        SendMessageW(theApp.m_pMainWnd, WM_IMAGE_PARAM_CHANGED, WPARAM(other));
}

void CBinaryDlg::OnTimer()
{
    if (!isVisible())
        return;
    const QWidget* list = m_Type->view()->window();
    // If the view's top-level window were this dialog, its visibility would say nothing about the
    // list, so that case does not count as dropped.
    const bool dropped = list && list != this && list->isVisible();
    if (ClosesAt(CursorPos(), WindowRect(this), dropped, dropped ? WindowRect(list) : RECT{}))
        done(1);
}

void CBinaryDlg::timerEvent(QTimerEvent* event)
{
    // Only this popup's own close timer is handled here; other timers must still reach the base
    // class.
    if (event->timerId() == m_Timer)
        OnTimer();
    else
        CPopupDlg::timerEvent(event);
}

void CBinaryDlg::keyPressEvent(QKeyEvent* event)
{
    if (!EndPopupOnEnter(this, event))
        CPopupDlg::keyPressEvent(event);
}
