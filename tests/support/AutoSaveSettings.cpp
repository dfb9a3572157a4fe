/*
 * Holds the program's global save options and folders for one scope: the constructor copies them
 * before it overwrites them, and the destructor writes the copies back, leaving g_SaveCounter
 * wherever the saves took it.
 */
#include "tests/support/AutoSaveSettings.h"

#include "platform/WideText.h"
#include "view/ImageDlg.h"

#include <cstring>

namespace zmtest {

CAutoSaveSettings::CAutoSaveSettings(const std::string& folder) : m_Save(theApp.m_Save)
{
    std::memcpy(m_CurDir, theApp.m_CurDir, sizeof m_CurDir);
    theApp.m_Save.Auto = 1;
    theApp.m_Save.AutoMode = 1;
    CopyText(theApp.m_Save.Base, u"img");
    // Grey and colour cameras both save bitmaps, whatever the last test left.
    theApp.m_Save.FileType[0] = theApp.m_Save.FileType[1] = 1;
    theApp.m_Save.Measure = 0;
    theApp.m_Save.SaveArea = 0;
    // Index 0 alone is redirected; the other folder keeps its path.
    CopyText(theApp.m_CurDir[0], FromUtf8(folder));
    g_SaveCounter = 1;
}

CAutoSaveSettings::~CAutoSaveSettings()
{
    theApp.m_Save = m_Save;
    std::memcpy(theApp.m_CurDir, m_CurDir, sizeof m_CurDir);
}

}  // namespace zmtest
