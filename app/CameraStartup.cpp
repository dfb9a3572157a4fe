#include "app/ZurazuzApp.h"

#include "app/WaitProtocol.h"

void CZurazuzApp::EnumDevicesThread(CZurazuzApp* app)
{
    if (!app)
        return;
    app->m_DeviceCount = app->m_CameraList.Enumerate();
    app->m_EnumState = app->m_DeviceCount > 0 ? 1 : 2;
}

int CZurazuzApp::InitCameras()
{
    if (m_ShowCameraSelect) {
        RunBehindWaitDialog(m_EnumWaitDlg, m_EnumEvent, [this] { EnumDevicesThread(this); });
        m_EnumState = 0;
        if (m_DeviceCount == 0)
            return 1;  // start without a camera
    }
    // Choosing and opening cameras comes with the camera picker.
    return 1;
}
