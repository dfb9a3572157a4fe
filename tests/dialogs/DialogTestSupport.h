#pragma once
// What the dialog tests share: a stand-in main window that records the
// program's messages, and theApp set up for a popup under the pointer.
#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "platform/WinTypes.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

struct RECORDEDMESSAGE {
    uint32_t Message;
    WPARAM WParam;
    QString Text;  // WM_SET_STATUS_TEXT's text
};

class CRecordingMainWnd : public QWidget, public CMessageTarget {
public:
    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override;
    // The messages of one kind, in order.
    std::vector<RECORDEDMESSAGE> Of(uint32_t message) const;

    std::vector<RECORDEDMESSAGE> m_Messages;
    // Runs on each message after it is recorded.
    std::function<void(uint32_t, WPARAM)> m_OnMessage;
};

// Sets theApp up for one test (one monitor, 96 DPI, camera 1 active and
// stopped, the stand-in as main window) and puts it back afterwards.
class CDialogTestEnvironment {
public:
    CDialogTestEnvironment();
    ~CDialogTestEnvironment();
    CDialogTestEnvironment(const CDialogTestEnvironment&) = delete;
    CDialogTestEnvironment& operator=(const CDialogTestEnvironment&) = delete;

    CRecordingMainWnd m_Main;

private:
    std::vector<RECT> m_Monitors;
    GRIDOPTIONS m_Grid;
    TARGETOPTIONS m_Target;
};

// Lets queued calls and timers run for ms milliseconds.
void PumpEvents(int ms = 0);
