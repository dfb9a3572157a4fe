/*
 * Sends mouse events to the program's real widgets at the rectangles they report, reads painted
 * pixels back, and prepares and clears what surrounds one run. The settings writer and the
 * key-store path share one folder helper, so both land in the same folder of a given home.
 * Settings have to be written before the start that is to read them. ForgetProcessState belongs
 * after a run, since it empties the global theApp that a running window works with.
 */
#include "tests/e2e/E2eInput.h"

#include "app/LanguageChoice.h"
#include "app/ZurazuzApp.h"
#include "dialogs/ControlDlg.h"
#include "platform/PrivateProfile.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "view/ImageDlg.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

namespace zmtest {

bool ScrollPanelTo(CControlDlg& panel, const std::function<QRect()>& area)
{
    // The bound of 50 steps, 1000 units of scrolling at most, ends the loop for an area that can
    // never fit, such as one taller than the panel. An area whose top is above the panel scrolls
    // back; any other scrolls on.
    for (int i = 0; i < 50 && !panel.rect().contains(area()); ++i)
        panel.ScrollBy(area().top() < 0 ? -20 : 20);
    return panel.rect().contains(area());
}

void ClickPanelItem(CMainDlg& main, int32_t index, Qt::MouseButton button)
{
    CControlDlg& panel = main.m_ControlDlg;
    ASSERT_TRUE(ScrollPanelTo(panel, [&] { return panel.ItemHitRect(index); })) << index;
    // Read again after the scrolling, which moves the item; a rectangle taken before it would put
    // the click elsewhere.
    const QRect hit = panel.ItemHitRect(index);
    const QPoint at(hit.right() - 2, hit.center().y());
    QTest::mouseMove(&panel, at);
    QTest::mouseClick(&panel, button, {}, at);
}

void ClickStatusPane(CMainDlg& main, int32_t pane, Qt::MouseButton button)
{
    const RECT r = main.m_StatusBar->PaneRect(pane);
    QTest::mouseClick(main.m_StatusBar, button, {}, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

QImage WidgetOnScreen(const QWidget& widget)
{
    const QWidget* top = widget.window();
    const QRect area(widget.mapTo(top, QPoint(0, 0)), widget.size());
    return QGuiApplication::primaryScreen()
        ->grabWindow(top->winId(), area.x(), area.y(), area.width(), area.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

QImage PictureOnScreen(const CImageDlg& window)
{
    return WidgetOnScreen(*window.PictureControl());
}

std::string MakeHomeFolder(const std::string& home, const char* name)
{
    const std::string path = home + "/" + name;
    QDir().mkpath(QString::fromStdString(path));
    // mkpath leaves the mode to the process's umask, so the owner-only mode is set explicitly,
    // also on a folder that was there before.
    QFile::setPermissions(QString::fromStdString(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

namespace {

QString HomeSettingsFolder(const std::string& home)
{
    const QString folder = QString::fromStdString(home + "/config/Zorvik/ZorMeasure-InGaAs");
    QDir().mkpath(folder);
    return folder;
}

}  // namespace

std::string HomeKeyStorePath(const std::string& home)
{
    return (HomeSettingsFolder(home) + QStringLiteral("/UserKeys.ini")).toStdString();
}

void WriteHomeSetting(const std::string& home, const char16_t* section, const char16_t* key, const QString& value)
{
    const QString folder = HomeSettingsFolder(home);
    const std::u16string file = (folder + QStringLiteral("/ZorMeasure.ini")).toStdU16String();
    WritePrivateProfileStringW(section, key, value.toStdU16String().c_str(), file.c_str());
}

QString TourShotName(const std::string& path, int number, const char* step, bool english)
{
    // A name is one word to the shell and to the tour's check of its shots,
    // also in a run that saves none.
    if (std::strpbrk(step, " \t/") || path.find_first_of(" \t/") != std::string::npos)
        ADD_FAILURE() << "a screenshot name with a space or a slash: " << path << " " << step;
    const char* folder = std::getenv("ZM_TOUR_SHOTS");
    if (!folder || !*folder)
        return {};
    QDir().mkpath(QString::fromUtf8(folder));
    // The number is padded to two digits: folder /tmp/s, path still, number 3, step open and
    // English give /tmp/s/still-03-open-en.png.
    const QString name = QStringLiteral("%1/%2-%3-%4-%5.png")
                             .arg(QString::fromUtf8(folder), QString::fromStdString(path))
                             .arg(number, 2, 10, QChar('0'))
                             .arg(QString::fromUtf8(step), english ? QStringLiteral("en") : QStringLiteral("ja"));
    // Each case has screenshots of its own: a name given twice in one run
    // means one case's pictures are lost under another's.
    static std::mutex lock;
    static std::set<QString> given;
    std::lock_guard<std::mutex> guard(lock);
    if (!given.insert(name).second)
        ADD_FAILURE() << "a second screenshot named " << name.toStdString() << " in this run";
    return name;
}

void ForgetProcessState()
{
    // Objects with a pending deleteLater are destroyed first, so their destructors run before the
    // state below is emptied.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        // One lock covers the chain and the active measurement together. The pointer is cleared
        // after the delete because theApp outlives this call, and the next call would delete the
        // same object again.
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_MeasureChain.RemoveAll();
        delete theApp.m_ActiveMeasure;
        theApp.m_ActiveMeasure = nullptr;
        theApp.m_MeasureState = 0;
    }
    theApp.m_FileList.Clear();
    theApp.m_Blobs.clear();
    theApp.m_BlobCount = 0;
    theApp.m_Show.Direction = 0;
    theApp.m_Save.IntervalRunning = 0;
    theApp.m_TwoCameraMode = 0;
    theApp.m_ActiveCamera = 0;
    // The tool choices live until the process ends.
    theApp.m_LengthTool = theApp.m_AreaTool = theApp.m_AngleTool = theApp.m_DrawTool = 0;
    theApp.m_SingleInstance.Release();
    // A new process starts with Qt's own texts untranslated.
    theApp.m_QtTranslation.Apply(LANGUAGE_ENGLISH);
}

}  // namespace zmtest
