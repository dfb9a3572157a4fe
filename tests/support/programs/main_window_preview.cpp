// Shows the main window with chosen settings, for screenshots of its layouts
// in both languages; no camera is opened and nothing is saved.
//   main_window_preview [--lang ja|en] [--cameras 1|2] [--flg 0|1]
//       [--split N] [--menulr] [--tntb] [--tnpriority] [--hide-menu]
//       [--hide-thumbnail] [--active 0|1] [--zoom N] [--hover PANE] [--about]
//       [--fullscreen] [--cursor X Y] [--close-after MS] [--size W H]
//       [--pane PANE TEXT]... [--hint-id ID] [--point-pane PANE]
//       [--still W H] [--measure X1 Y1 X2 Y2]
// --pane writes a status pane's text, --hint-id puts that string into the
// hint pane as the control panel does for its items (after --cursor);
// --point-pane moves the pointer onto that status pane, where it rests.
// --still shows a light grey still of W x H in image window 1; --measure
// arms the distance tool there, clicks its first point at (X1, Y1) of the
// window and moves the pointer to (X2, Y2), where it rests.
// The main window's placement is read from and written to the settings file
// as the program does it.
#include "shell/AboutDlg.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "app/AppMessages.h"
#include "view/ImageDlg.h"
#include "app/ZurazuzApp.h"
#include "dialogs/ControlItems.h"
#include "platform/ResourceModule.h"
#include "platform/Version.h"

#include <QApplication>
#include <QCursor>
#include <QPoint>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

struct Options {
    int language = 0;
    int cameras = 1;
    int hover = -1;
    bool about = false;
    bool fullScreen = false;
    int cursorX = -1, cursorY = -1;
    int closeAfter = -1;  // ms
    int width = 0, height = 0;
    std::vector<std::pair<int, QString>> paneTexts;
    int hintId = 0;
    int pointPane = -1;
    int stillWidth = 0, stillHeight = 0;
    QPoint measureFrom{-1, -1}, measureTo{-1, -1};
};

// Image window 1 shows a light grey still of width x height.
void ShowStill(CImageDlg& window, int width, int height)
{
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_STILL;
    window.m_DisplaySlot = 0;
    CDibImage& display = window.m_DisplayImage[0];
    if (!display.Create(width, height, 8))
        return;
    for (int y = 0; y < height; ++y)
        std::memset(display.PictureRow(y), 200, size_t(width));
    window.m_Still.Replace(display);
    window.LayoutPicture();
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        auto value = [&] { return std::atoi(argv[++i]); };
        if (arg == "--lang" && hasValue)
            options.language = std::strcmp(argv[++i], "en") == 0 ? 1 : 0;
        else if (arg == "--cameras" && hasValue)
            options.cameras = value();
        else if (arg == "--flg" && hasValue)
            theApp.m_Design.Flg = value();
        else if (arg == "--split" && hasValue)
            theApp.m_Design.SplitPos = value();
        else if (arg == "--active" && hasValue)
            theApp.m_ActiveCamera = value() & 1;
        else if (arg == "--zoom" && hasValue)
            theApp.m_Zoom[0] = theApp.m_Zoom[1] = value();
        else if (arg == "--hover" && hasValue)
            options.hover = value();
        else if (arg == "--menulr")
            theApp.m_Design.MenuLR = 1;
        else if (arg == "--tntb")
            theApp.m_Design.TNTB = 1;
        else if (arg == "--tnpriority")
            theApp.m_Design.TNPriority = 1;
        else if (arg == "--hide-menu")
            theApp.m_ShowMenu = 0;
        else if (arg == "--hide-thumbnail")
            theApp.m_ShowThumbnail = 0;
        else if (arg == "--about")
            options.about = true;
        else if (arg == "--fullscreen")
            options.fullScreen = true;
        else if (arg == "--close-after" && hasValue)
            options.closeAfter = value();
        else if (arg == "--cursor" && i + 2 < argc) {
            options.cursorX = value();
            options.cursorY = value();
        } else if (arg == "--size" && i + 2 < argc) {
            options.width = value();
            options.height = value();
        } else if (arg == "--pane" && i + 2 < argc) {
            const int pane = value();
            options.paneTexts.emplace_back(pane, QString::fromUtf8(argv[++i]));
        } else if (arg == "--hint-id" && hasValue)
            options.hintId = value();
        else if (arg == "--point-pane" && hasValue)
            options.pointPane = value();
        else if (arg == "--still" && i + 2 < argc) {
            options.stillWidth = value();
            options.stillHeight = value();
        } else if (arg == "--measure" && i + 4 < argc) {
            options.measureFrom.setX(value());
            options.measureFrom.setY(value());
            options.measureTo.setX(value());
            options.measureTo.setY(value());
        }
        else {
            std::fprintf(stderr, "main_window_preview: unknown argument %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    theApp.ReadMonitors();
    theApp.SetDefaults();
    theApp.LoadSettings();
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    theApp.m_EnglishResource = english.get();

    Options options;
    if (!ParseArguments(argc, argv, options))
        return 2;
    theApp.m_Language = options.language;
    theApp.m_TwoCameraMode = options.cameras == 2 ? 1 : 0;
    theApp.FormatCaption(GetFileVersionText());

    CMainDlg dialog;
    QTimer::singleShot(300, &dialog, [&] {
        if (options.width > 0)
            dialog.resize(options.width, options.height);
        if (options.fullScreen)
            dialog.ToggleFullScreen();
        if (options.cursorX >= 0)
            QCursor::setPos(options.cursorX, options.cursorY);
        if (options.hover >= 0)
            dialog.OnStatusMouseMove(options.hover);
        // The image windows have no camera: their rate ticks would empty the
        // rate panes once a second. Without them the pane texts stay until
        // the shot.
        for (CImageDlg& window : dialog.m_ImageDlg)
            window.KillTimer(TIMER_FPS);
        for (const auto& [pane, text] : options.paneTexts)
            SendMessageW(&dialog, WM_SET_STATUS_TEXT, WPARAM(pane), LPARAM(text.utf16()));

        if (options.about) {
            CAboutDlg about(&dialog);
            about.DoModal();
        }
    });
    // The hint comes once the window is up and active, which would take a
    // tip shown earlier away.
    if (options.hintId)
        QTimer::singleShot(1500, &dialog, [&] {
            const QString hint = theApp.LoadText(uint32_t(options.hintId));
            SendMessageW(&dialog, WM_SET_STATUS_TEXT, 0, LPARAM(hint.utf16()));
        });
    // Once the window manager has placed the window.
    if (options.pointPane >= 0)
        QTimer::singleShot(1000, &dialog, [&] {
            const RECT r = dialog.m_StatusBar->PaneRect(options.pointPane);
            QCursor::setPos(dialog.m_StatusBar->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2)));
        });
    if (options.stillWidth > 0)
        QTimer::singleShot(500, &dialog, [&] { ShowStill(dialog.m_ImageDlg[0], options.stillWidth, options.stillHeight); });
    // The first point is clicked where the pointer is, then the pointer moves
    // on as the user moves it.
    if (options.measureFrom.x() >= 0) {
        QTimer::singleShot(1000, &dialog, [&] {
            CImageDlg& window = dialog.m_ImageDlg[0];
            dialog.m_ControlDlg.OnItemAction(ITEM_LENGTH, 0);
            QCursor::setPos(window.mapToGlobal(options.measureFrom));
        });
        QTimer::singleShot(1500, &dialog, [&] {
            dialog.m_ImageDlg[0].OnLButtonUp({options.measureFrom.x(), options.measureFrom.y()});
            QCursor::setPos(dialog.m_ImageDlg[0].mapToGlobal(options.measureTo));
        });
    }
    if (options.closeAfter >= 0)
        QTimer::singleShot(options.closeAfter, &dialog, [&] { dialog.close(); });
    dialog.DoModal();
    theApp.m_EnglishResource = nullptr;
    return 0;
}
