#include "app/ZurazuzApp.h"

#include "imaging/CpuInfo.h"

void CZurazuzApp::SetDefaults()
{
    m_TwoCameraMode = 0;
    m_ActiveCamera = 0;
    m_ShowMenu = 1;
    m_ShowThumbnail = 1;
    m_LanguageSelect = -1;
    m_ShowCameraSelect = 1;
    GetCpuFeatures(m_CpuFeatures);
}

void CZurazuzApp::LoadSettings()
{
    LoadResourceModules();
}

void CZurazuzApp::SaveSettings() {}
