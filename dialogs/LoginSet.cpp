/*
 * Lets the user choose one or two cameras from a list and writes the choice into theApp.
 * CollectCameraLines fills m_CameraList and m_Lines, and ShowCameraLines copies the lines into
 * both list widgets, so it must follow. Row n of either list stands for entry n of m_CameraList,
 * which is how OnOK gets from a selected row to a camera. OnRefresh repeats the two steps while
 * the dialog is open.
 */
#include "dialogs/LoginSet.h"

#include "app/DialogUnits.h"
#include "app/WaitProtocol.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t IDS_LOGIN_CAPTION = 3201;
constexpr uint32_t IDS_NO_CAMERA_CHOSEN = 3202;
constexpr uint32_t IDS_NO_SECOND_CAMERA = 3203;
constexpr uint32_t IDS_SAME_CAMERA = 3204;

QListWidget* MakeList(QWidget* parent, int id)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::number(id));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

}  // namespace

CLoginSet::CLoginSet(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText("カメラ設定", "Camera settings"));
    m_List1 = MakeList(this, 1108);
    m_List2 = MakeList(this, 1111);
    // The second list stays disabled until the two-camera button is pressed, and that button until
    // at least two cameras are listed.
    m_List2->setEnabled(false);
    m_TwoCamera = MakePushButton(this, 1110, LangText("２カメラモード", "Two-camera mode"));
    m_TwoCamera->setCheckable(true);
    m_TwoCamera->setEnabled(false);
    m_Start = MakePushButton(this, 1, LangText("起動", "Start"));
    m_Start->setDefault(true);
    m_Refresh = MakePushButton(this, 1089, LangText("更新", "Refresh"));
    m_NoShow = MakeCheckBox(this, 1112, LangText("※今後このウィンドウを表示しない", "* Do not show this window again"));

    auto* lists = new QGridLayout;
    lists->addWidget(MakeLabel(this, LangText("１カメラ", "Camera 1")), 0, 0);
    lists->addWidget(MakeLabel(this, LangText("２カメラ", "Camera 2")), 0, 1);
    lists->addWidget(m_List1, 1, 0);
    lists->addWidget(m_List2, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_TwoCamera);
    buttons->addWidget(m_NoShow);
    buttons->addStretch(1);
    buttons->addWidget(m_Refresh);
    buttons->addWidget(m_Start);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);

    // The size is settled before the window exists: the platform need not
    // take new size limits from a shown window.
    layout->activate();
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    resize(DluToPixelsX(units, 322), DluToPixelsY(units, 201));

    connect(m_TwoCamera, &QPushButton::toggled, this, &CLoginSet::OnTwoCameraMode);
    connect(m_Start, &QPushButton::clicked, this, &CLoginSet::OnOK);
    connect(m_Refresh, &QPushButton::clicked, this, &CLoginSet::OnRefresh);
}

// The lines are gathered before exec, so with no camera the dialog returns its result without ever
// being shown.
int CLoginSet::DoModal()
{
    OnInitDialog();
    if (m_NoLine)
        return LOGINSET_NO_CAMERA;
    return exec();
}

void CLoginSet::OnInitDialog()
{
    // Only the collecting runs behind the wait dialog; it touches no widget of this dialog, and
    // the lists are filled once it has finished.
    RunBehindWaitDialog(m_pLoadingDlg, m_ListDone, [this] { CollectCameraLines(); });
    ShowCameraLines();
}

void CLoginSet::OnRefresh()
{
    CollectCameraLines();
    ShowCameraLines();
}

void CLoginSet::CollectCameraLines()
{
    int32_t count = 0;
    // A device count already held by the application means its list is copied; otherwise the
    // cameras are enumerated here.
    if (theApp.m_DeviceCount >= 1) {
        m_CameraList = theApp.m_CameraList;
        count = theApp.m_DeviceCount;
    } else {
        count = m_CameraList.Enumerate();
    }
    m_Lines.clear();
    // The count is capped by the entries present: a count of 3 with 2 entries gives 2 lines, so
    // the loop stays within the vector.
    const int32_t lines = std::min<int32_t>(count, int32_t(m_CameraList.m_Entries.size()));
    for (int32_t n = 0; n < lines; ++n)
        m_Lines.append(LineText(m_CameraList.m_Entries[size_t(n)]));
}

void CLoginSet::ShowCameraLines()
{
    m_List1->clear();
    m_List2->clear();
    for (int n = 0; n < m_Lines.size(); ++n) {
        m_List1->insertItem(n, m_Lines[n]);
        m_List2->insertItem(n, m_Lines[n]);
    }
    m_NoLine = m_Lines.isEmpty();
    if (m_NoLine) {
        // During DoModal the dialog is not visible yet and m_NoLine alone reports the empty list.
        // After a refresh it is open, so it has to be closed here.
        if (isVisible())
            done(LOGINSET_NO_CAMERA);
        return;
    }
    m_List1->setCurrentRow(0);
    if (m_Lines.size() >= 2)
        m_TwoCamera->setEnabled(true);
}

QString CLoginSet::LineText(const CAMERALISTENTRY& entry)
{
    const QString name = QString::fromUtf16(entry.DisplayName, qsizetype(TextLength(entry.DisplayName, 64)));
    // The mask drops the low eight bits, so kinds differing only there get the same form of text.
    switch (entry.InterfaceKind & 0xF00) {
    case CAMIF_USB2DRIVER:
        // Unit numbers count from 0 and the text from 1, so unit 0 reads Device1.
        return QStringLiteral("%1 - Device%2").arg(name).arg(entry.UnitNumber + 1);
    case CAMIF_DIRECTSHOW:
        return QStringLiteral("DirectShow - ") + name;
    case CAMIF_USB3J5:
        return QStringLiteral("USB3.0 - RadUva-") + name;
    default:  // USB3 disk cameras, ROIC heads and any other kind: the name
        return name;
    }
}

void CLoginSet::OnTwoCameraMode()
{
    m_List2->setEnabled(m_TwoCamera->isChecked());
}

// Goes by the selection and not the current row, and gives -1 when nothing is selected.
int CLoginSet::SelectedLine(const QListWidget* list) const
{
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CLoginSet::Refuse(uint32_t textId)
{
    MessageBoxW(this, theApp.LoadText(textId), theApp.LoadText(IDS_LOGIN_CAPTION), MB_OK | MB_ICONERROR);
}

// Every check comes before the first store, so a refused choice leaves theApp unchanged and the
// dialog open.
void CLoginSet::OnOK()
{
    const bool two = m_TwoCamera->isChecked();
    const int line1 = SelectedLine(m_List1);
    const int line2 = SelectedLine(m_List2);
    if (line1 < 0 || size_t(line1) >= m_CameraList.m_Entries.size()) {
        Refuse(IDS_NO_CAMERA_CHOSEN);
        return;
    }
    // The second list counts only in two-camera mode; otherwise whatever it has selected is
    // ignored.
    if (two && (line2 < 0 || size_t(line2) >= m_CameraList.m_Entries.size())) {
        Refuse(IDS_NO_SECOND_CAMERA);
        return;
    }
    // Both lists show the same lines in the same order, so equal rows mean the same camera.
    if (two && line1 == line2) {
        Refuse(IDS_SAME_CAMERA);
        return;
    }
    const CAMERALISTENTRY& first = m_CameraList.m_Entries[size_t(line1)];
    theApp.m_Camera[0].m_Type = first.CameraKind;
    theApp.m_Camera[0].m_Device = first.UnitNumber;
    // Cleared first so that a single choice also ends an earlier two-camera mode. The type and
    // device of camera 1 then keep their old values.
    theApp.m_TwoCameraMode = 0;
    if (two) {
        const CAMERALISTENTRY& second = m_CameraList.m_Entries[size_t(line2)];
        theApp.m_TwoCameraMode = 1;
        theApp.m_Camera[1].m_Type = second.CameraKind;
        theApp.m_Camera[1].m_Device = second.UnitNumber;
    }
    // The flag changes only with an accepted choice; leaving by reject does not touch it.
    if (m_NoShow->isChecked())
        theApp.m_ShowCameraSelect = 0;
    done(IDOK);
}

// QDialog calls this for Escape and the window's close button. Overriding it makes the result
// IDCANCEL instead of QDialog's own Rejected, which is 0.
void CLoginSet::reject()
{
    done(IDCANCEL);
}
