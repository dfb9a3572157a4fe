/*
 * Carries the program from start-up to its end and supplies texts in the language in effect.
 * InitInstance runs the steps in order: settings, language, texts, the single-instance check,
 * cameras, then the main window, whose return leads to saving and releasing. The command line must
 * be set before it, since the choice of language reads it.
 */
#include "app/ZurazuzApp.h"

#include "app/LanguageChoice.h"
#include "measure/MeasureTexts.h"
#include "media/CaptureTexts.h"
#include "platform/AtomicFile.h"
#include "platform/MediaRuntime.h"
#include "platform/MessageBox.h"
#include "platform/ResourceModule.h"
#include "platform/UserFolders.h"
#include "platform/UserLocale.h"
#include "platform/Version.h"
#include "platform/WideText.h"
#include "res/JapaneseResource.h"

#include <QGuiApplication>
#include <QScreen>

// Made before main starts and destroyed after main returns, when the QApplication local to main is
// already gone.
CZurazuzApp theApp;

namespace {

// "Error" in the string table.
constexpr uint32_t IDS_ERROR = 3201;

// The caption of a message box that has none of its own.
QString ErrorCaption()
{
    return theApp.LoadText(IDS_ERROR);
}

}  // namespace

CZurazuzApp::CZurazuzApp()
{
    SetMessageBoxCaptionSource(&ErrorCaption);
}

CZurazuzApp::~CZurazuzApp()
{
    // ErrorCaption reads theApp, so it is unhooked before the members it needs are destroyed.
    SetMessageBoxCaptionSource(nullptr);
    m_Monitors.clear();
    m_CameraList.Clear();
    m_FileList.Clear();
    // The camera records release their driver objects (camera 2 first) and
    // the guard is released as the members are destroyed.
}

void CZurazuzApp::SetCommandLine(int argc, char** argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    m_CommandLine = FromUtf8(line);
}

void CZurazuzApp::ReadMonitors()
{
    m_Monitors.clear();
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect r = screen->geometry();
        // RECT's right and bottom are exclusive, so they are computed from the size: a screen 1920
        // wide at 0 gives 1920, where QRect::right() would give 1919.
        m_Monitors.push_back({r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    m_MonitorCount = int32_t(m_Monitors.size());
}

void CZurazuzApp::ReadDpi()
{
    if (m_DpiKnown)
        return;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        m_DpiX = int32_t(screen->logicalDotsPerInchX() + 0.5);
        m_DpiY = int32_t(screen->logicalDotsPerInchY() + 0.5);
    }
    // Set even without a primary screen; the resolution then stays at 96 for good.
    m_DpiKnown = true;
}

void CZurazuzApp::LoadResourceModules()
{
    m_JapaneseResource = GetJapaneseResource();
    m_EnglishModule = CResourceModule::LoadFile(ToUtf8(GetProgramFolder()) + "/" + kEnglishResourceFile);
    // Borrowed from m_EnglishModule, which owns the table and must outlive each use of this
    // pointer.
    m_EnglishResource = m_EnglishModule.get();
}

const CResourceModule* CZurazuzApp::CurrentResource() const
{
    return m_Language == 1 ? m_EnglishResource : m_JapaneseResource;
}

QString CZurazuzApp::LoadText(uint32_t id) const
{
    char16_t buffer[1024];
    int n = LoadStringW(CurrentResource(), id, buffer, 1024);
    // The fallback asks for the Japanese table directly, so it does not depend on
    // LoadResourceModules having run. An id found in neither table gives an empty text.
    if (n == 0)
        n = LoadStringW(GetJapaneseResource(), id, buffer, 1024);
    return QString::fromUtf16(buffer, n);
}

void CZurazuzApp::FormatCaption(std::u16string_view version)
{
    std::u16string caption = u"ZorMeasure for ZELT/REDE Version ";
    caption += version;
    CopyText(m_Caption, caption);
}

int CZurazuzApp::InitInstance()
{
    IgnoreFileSizeSignal();
    m_MediaStarted = MediaStartup();
    ReadMonitors();
    SetDefaults();
    LoadSettings();

    m_Language = ChooseLanguage(m_CommandLine, m_LanguageSelect, GetUserDefaultLangID());
    m_QtTranslation.Apply(m_Language);
    // Both text loads take the table picked by m_Language, so they must follow the choice of
    // language.
    LoadMeasureTexts(CurrentResource());
    LoadCaptureTexts(CurrentResource());
    const std::u16string version = GetFileVersionText();

    // This exit and the one after InitCameras return 0 like a normal end, and neither saves the
    // settings.
    if (!m_SingleInstance.Acquire(u"ZORVIK_VIEWER"))
        return 0;
    FormatCaption(version);
    if (!InitCameras())
        return 0;
    if (m_RunMainWindow)
        m_RunMainWindow();
    SaveSettings();
    ReleaseCamerasAndMedia();
    return 0;
}

void CZurazuzApp::ReleaseCamerasAndMedia()
{
    // Recordings still open are finished while the media framework runs.
    for (CCameraContext& camera : m_Camera)
        camera.FinalizeWriters();
    m_Camera[1].ReleaseCamera();
    m_Camera[0].ReleaseCamera();
    if (m_MediaStarted)
        MediaShutdown();
    // Cleared so that a second call does not shut the media framework down again.
    m_MediaStarted = false;
}
