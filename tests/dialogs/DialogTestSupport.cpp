/*
 * Records what dialogs send to the main window and gives each test a known theApp. The environment
 * copies the monitor list, grid and target options before it overwrites theApp, so that its
 * destructor can put them back. It also makes m_Main the main window, whose OnAppMessage then logs
 * messages for Of to filter.
 */
#include "tests/dialogs/DialogTestSupport.h"

#include "dialogs/TargetSetDlg.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>

LRESULT CRecordingMainWnd::OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam)
{
    RECORDEDMESSAGE record = {message, wParam, {}};
    // The text is copied at once, since the record outlives the call.
    if (message == WM_SET_STATUS_TEXT && lParam)
        record.Text = QString::fromUtf16(reinterpret_cast<const char16_t*>(lParam));
    m_Messages.push_back(record);
    if (m_OnMessage)
        m_OnMessage(message, wParam);
    return 1;
}

std::vector<RECORDEDMESSAGE> CRecordingMainWnd::Of(uint32_t message) const
{
    std::vector<RECORDEDMESSAGE> found;
    for (const RECORDEDMESSAGE& m : m_Messages)
        if (m.Message == message)
            found.push_back(m);
    return found;
}

CDialogTestEnvironment::CDialogTestEnvironment()
    : m_Monitors(theApp.m_Monitors), m_Grid(theApp.m_Grid), m_Target(theApp.m_Target)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Right and bottom lie one past the last pixel: a 1920 by 1080 screen at 0, 0 gives 0, 0,
    // 1920, 1080.
    theApp.m_Monitors = {{screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()}};
    theApp.m_DpiKnown = true;
    theApp.m_DpiX = theApp.m_DpiY = 96;
    theApp.m_Language = 0;
    theApp.m_ActiveCamera = 0;
    theApp.m_TwoCameraMode = 0;
    for (int32_t& flag : theApp.m_LinkFlags)
        flag = 0;
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;
    theApp.m_Camera[1].m_CaptureMode = CAPTURE_STOPPED;
    theApp.m_LengthTool = theApp.m_AreaTool = theApp.m_AngleTool = theApp.m_DrawTool = 0;
    theApp.m_pMainWnd = &m_Main;
    // The pointer moves of an earlier test (and this one) are delivered now,
    // before this test's windows exist: one left queued would hover over
    // them and send its own status hint.
    QCursor::setPos(screen.center());
    QCoreApplication::processEvents();
}

CDialogTestEnvironment::~CDialogTestEnvironment()
{
    // The dialog goes while m_Main still exists; members are destroyed only after this body.
    delete theApp.m_TargetSetDlg;
    theApp.m_TargetSetDlg = nullptr;
    theApp.m_pMainWnd = nullptr;
    theApp.m_Monitors = m_Monitors;
    theApp.m_Grid = m_Grid;
    theApp.m_Target = m_Target;
}

void PumpEvents(int ms)
{
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents alone does not carry out deleteLater outside a running event loop. With ms
        // at 0 the body still runs once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (clock.elapsed() < ms);
}
