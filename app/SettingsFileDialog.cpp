/*
 * Puts the file dialogs in front of saving and loading one camera's settings, and writes the
 * settings of a camera model to the key store. Saving and loading both get their path from one
 * helper, where an empty path means cancelled and ends the action without a message. The settings
 * are taken from the global application object, whose folders must be set by then. A failed write
 * is reported to the user here, while a failed load is told only by the return value.
 */
#include "app/SettingsFileDialog.h"

#include "app/FileUtil.h"
#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "platform/KeyStore.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"

#include <string>

namespace {

constexpr uint32_t IDS_FILE_NOT_SAVED = 3264;

std::u16string Text(uint32_t id)
{
    return theApp.LoadText(id).toStdU16String();
}

// Shows the file dialog with proposed in path; the chosen path, or "" when
// cancelled.
std::string AskFile(QWidget* owner, const std::u16string& proposed, const SETTINGSFILETEXTS& texts, int open)
{
    char16_t path[MAX_PATH] = {};
    // path goes both ways: it carries the proposal into the dialog and brings the chosen file
    // back.
    CopyText(path, std::u16string(TextView(theApp.m_DocumentsFolder)) + proposed);
    const std::u16string title = Text(texts.Title);
    const std::u16string filter = CFileUtil::FilterFromText(Text(texts.Filter));
    CFileUtil util;
    // The extension "ini" is given to the dialog only for a save; a load passes none.
    if (!util.FileDialog(owner, path, title.c_str(), filter.c_str(), open, open ? nullptr : u"ini"))
        return {};
    return QString::fromStdU16String(std::u16string(TextView(path))).toStdString();
}

void ShowNotSaved(QWidget* owner)
{
    MessageBoxW(owner, theApp.LoadText(IDS_FILE_NOT_SAVED), QString(), MB_OK | MB_ICONERROR);
}

}  // namespace

QString SettingsFileName(const QDateTime& now)
{
    // Zero padding gives each part a fixed width, 14 digits with a four-digit year, so that names
    // sorted as text are also in order of time.
    return QString::asprintf("%4d%02d%02d%02d%02d%02d", now.date().year(), now.date().month(), now.date().day(),
                             now.time().hour(), now.time().minute(), now.time().second());
}

int32_t SaveSettingsFileAs(QWidget* owner, int32_t cameraIndex, const SETTINGSFILETEXTS& texts,
                           const LocalClock& now)
{
    // An empty clock means the system's local time; a caller can pass its own to fix the name.
    const QDateTime time = now ? now() : QDateTime::currentDateTime();
    const std::string path = AskFile(owner, SettingsFileName(time).toStdU16String(), texts, 0);
    if (path.empty())
        return 0;
    // The mask keeps the index within the two cameras: 2 becomes 0 and 3 becomes 1. Both arguments
    // need it, so that settings and index name the same camera.
    if (WriteSettingsIni(path, theApp.m_Camera[cameraIndex & 1], cameraIndex & 1))
        return 1;
    ShowNotSaved(owner);
    return 0;
}

int32_t LoadSettingsFileFrom(QWidget* owner, int32_t cameraIndex, const SETTINGSFILETEXTS& texts,
                             const std::function<void()>& refresh)
{
    const std::string path = AskFile(owner, Text(texts.Name), texts, 1);
    if (path.empty())
        return 0;
    CCameraContext& camera = theApp.m_Camera[cameraIndex & 1];
    // refresh is handed on and not called here, so a cancelled dialog never runs it.
    return ReadSettingsIni(path, camera, cameraIndex & 1, refresh);
}

int32_t StoreModelSettings(QWidget* owner, int32_t cameraIndex, SETTINGSOWNER who)
{
    CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    if (WriteModelSettings(store, theApp.m_Camera[cameraIndex & 1], who))
        return 1;
    ShowNotSaved(owner);
    return 0;
}
