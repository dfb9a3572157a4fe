// The settings of the application: their defaults, the location of the
// settings file, and the reading and writing of every section in file order,
// ending with the cross-line file.
#include "measure/CrossLineFile.h"
#include "app/SettingSections.h"
#include "app/SettingsLocation.h"
#include "app/ZurazuzApp.h"
#include "imaging/CpuInfo.h"
#include "platform/PrivateProfile.h"
#include "platform/UserFolders.h"
#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <sys/stat.h>

namespace {

// Makes one level of a current folder, as the folder's own creation call
// does; only absolute paths of this system are made.
void MakeCurrentFolder(std::u16string_view folder)
{
    std::string path = ToUtf8(folder);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (!path.empty() && path[0] == '/')
        mkdir(path.c_str(), 0777);
}

}  // namespace

void CZurazuzApp::SetSettingDefaults()
{
    m_TwoCameraMode = 0;
    m_ActiveCamera = 0;
    for (CCameraContext& camera : m_Camera)
        SetCameraRuntimeDefaults(camera);
    for (const SETTINGSECTION& section : CameraSections(*this))
        SetSectionDefaults(section);

    m_ThumbnailWait = 10;
    m_MeasureStyle.m_Font = DefaultLabelFont();
    m_CrossLineStyle.m_Font = DefaultLabelFont();
    m_Target.Font = DefaultLabelFont();
    m_Target.Drag = -1;
    m_Scale.Drag = -1;
    m_CounterStyle.m_PenWidth = 1;
    for (const SETTINGSECTION& section : GeneralSections(*this))
        SetSectionDefaults(section);
    SetSectionDefaults(MeasureSection(*this));
    SetSectionDefaults(ScaleSection(*this));
    SetSectionDefaults(CounterSection(*this));
    for (CCameraContext& camera : m_Camera)
        camera.PublishFrameSettings();
}

void CZurazuzApp::SetCurDirDefaults()
{
    const std::u16string folder = CurDirDefault(*this);
    CopyText(m_CurDir[0], folder);
    CopyText(m_CurDir[1], folder);
}

void CZurazuzApp::SetDefaults()
{
    SetSettingDefaults();
    const std::u16string program = GetProgramFolder();
    const SETTINGSPATHS paths = FindSettingsPaths(GetAppDataFolder(), GetDocumentsFolder(), program);
    CopyText(m_IniPath, paths.IniPath);
    CopyText(m_DataFolder, paths.DataFolder);
    CopyText(m_DocumentsFolder, paths.DocumentsFolder);
    SetCurDirDefaults();
    MoveOldSettingsFile(TextView(m_IniPath), program);
    GetCpuFeatures(m_CpuFeatures);
}

std::string CZurazuzApp::CrossLinePath() const
{
    return ToUtf8(TextView(m_DataFolder)) + "ZorCrossline.dat";
}

void CZurazuzApp::ReadSettingSections(const CProfileFile& profile)
{
    for (const SETTINGSECTION& section : CameraSections(*this))
        ReadSection(profile, section);
    for (const SETTINGSECTION& section : GeneralSections(*this))
        ReadSection(profile, section);
    m_ThumbnailWait = m_ThumbNail.TNTime;
    ReadSection(profile, MeasureSection(*this));
    ReadScaleSection(*this, profile);
    ReadSection(profile, CounterSection(*this));
    for (CCameraContext& camera : m_Camera)
        camera.PublishFrameSettings();
}

void CZurazuzApp::WriteSettingSections(CProfileFile& profile)
{
    for (const SETTINGSECTION& section : CameraSections(*this))
        WriteSection(profile, section);
    for (const SETTINGSECTION& section : GeneralSections(*this))
        WriteSection(profile, section);
    WriteSection(profile, MeasureSection(*this));
    WriteScaleSection(*this, profile);
    WriteSection(profile, CounterSection(*this));
}

void CZurazuzApp::LoadSettings()
{
    CProfileFile profile;
    profile.Load(ToUtf8(TextView(m_IniPath)));
    ReadDpi();
    m_FileList.m_ThumbWidth = MulDiv(140, m_DpiX, 96);
    m_FileList.m_ThumbHeight = MulDiv(105, m_DpiY, 96);
    ReadSettingSections(profile);
    MakeCurrentFolder(TextView(m_CurDir[0]));
    MakeCurrentFolder(TextView(m_CurDir[1]));
    LoadResourceModules();
    ReadCrossLineFile(CrossLinePath(), m_MeasureChain);
}

void CZurazuzApp::SaveSettings()
{
    // The file is read first, so that the keys of other parts of the program
    // (the main window's placement) and unknown lines stay. A file that
    // exists but cannot be read is left alone.
    CProfileFile profile;
    if (profile.Load(ToUtf8(TextView(m_IniPath)))) {
        WriteSettingSections(profile);
        profile.Save();
    }
    WriteCrossLineFile(CrossLinePath(), m_MeasureChain);
}
