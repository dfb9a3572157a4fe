#pragma once
// Shared by the image-window timer tests: a recording main window in place
// of the real one, one camera active, and the cameras' timer state cleared.
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"
#include "tests/view/ThumbnailTestSupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

namespace zmtest {

// Released, stopped, no cooler, no temperatures, no mask request or file,
// no recording.
inline void ResetTimerCamera(CCameraContext& camera)
{
    camera.ReleaseCamera();
    camera.m_CaptureMode = CAPTURE_STOPPED;
    camera.m_Peltier = 0;
    camera.m_SensorTemp = 0.0;
    camera.m_FpgaTemp = 0.0;
    camera.m_SensorTempOffset = 0.0;
    camera.m_SensorTempText.clear();
    camera.m_FpgaTempText.clear();
    camera.m_MaskFilterMode = 0;
    camera.m_MaskChanged = 0;
    CopyText(camera.m_MaskFile, u"");
    camera.m_Recording = 0;
    camera.m_RecordFailed = 0;
    camera.m_RecordError = 0;
}

class TimerTestBase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_SavedMain = theApp.m_pMainWnd;
        theApp.m_pMainWnd = &m_Main;
        theApp.m_TwoCameraMode = 0;
        theApp.m_ActiveCamera = 0;
        theApp.m_TempHistory.Reset();
        for (CCameraContext& camera : theApp.m_Camera)
            ResetTimerCamera(camera);
    }
    void TearDown() override
    {
        for (CCameraContext& camera : theApp.m_Camera)
            ResetTimerCamera(camera);
        theApp.m_TwoCameraMode = 0;
        theApp.m_TempHistory.Reset();
        theApp.m_pMainWnd = m_SavedMain;
    }
    // The messages of one kind that reached the main window, posted ones
    // included.
    std::vector<CMessageRecorder::MESSAGE> Received(uint32_t message)
    {
        QCoreApplication::sendPostedEvents();
        return m_Main.Of(message);
    }

    CMessageRecorder m_Main;
    QPointer<QWidget> m_SavedMain;
};

}  // namespace zmtest
