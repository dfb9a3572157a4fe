// Paints a still with a distance and its label in an image window and
// writes what the window shows, in the screen's own pixels, as a PNG: run
// with QT_SCALE_FACTOR set to see the picture as a high-density screen gets
// it.
//   picture_paint <output.png> [--zoom P] [--live] [--bare] [--deep]
//       [--save-view <file>] [--save-burnt <file>]
// The still is 200 x 150 dark grey pixels with one magenta pixel at
// (20, 10); the distance runs from (20, 110) to (180, 110) in red, width 1,
// its yellow label at (30, 20). --zoom sets the window's zoom (default
// 100); --live paints what the display path composes for a live window
// instead of the stopped window's own painting; --bare leaves the distance
// out; --deep makes the still one of 16-bit samples of a 12-bit camera
// (the data in the low bits, 0x300 and the pixel 0xFFF); --save-view saves the view as shown and --save-burnt the still with
// the distance burnt in, as the window's save does. Prints the picture's
// size in window units and its device pixel ratio.
#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureTexts.h"
#include "platform/ResourceModule.h"
#include "res/JapaneseResource.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include "tests/support/LabelStyle.h"
#include "tests/support/LibraryRaceFilter.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int32_t kWidth = 200, kHeight = 150;

CDibImage Still()
{
    CDibImage still;
    still.Create(kWidth, kHeight, 24);
    for (int32_t y = 0; y < kHeight; ++y)
        std::memset(still.PictureRow(y), 0x30, 3 * kWidth);
    uint8_t* magenta = still.PictureRow(10) + 3 * 20;
    magenta[0] = magenta[2] = 0xFF;
    magenta[1] = 0;
    return still;
}

CDibImage DeepStill()
{
    CDibImage still;
    still.Create(kWidth, kHeight, 16);
    for (int32_t y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<uint16_t*>(still.PictureRow(y));
        std::fill(row, row + kWidth, uint16_t(0x300));
    }
    reinterpret_cast<uint16_t*>(still.PictureRow(10))[20] = 0xFFF;
    return still;
}

void AddDistance()
{
    CMeasureBase style;
    SetLabelStyle(style, MU_MICROMETRE, 2, 0.1);
    CMeasureBase* line = CreateMeasureObject(MK_LINE);
    line->CopyStyle(style);
    line->SetPoint(0, {20, 110});
    line->SetPoint(1, {180, 110});
    line->m_PointCount = 2;
    line->Calculate(kWidth, kHeight);
    line->SetPoint(2, {30, 20});
    line->m_PointCount = 3;
    line->m_Id = 1;
    theApp.m_MeasureChain.Add(line);
}

}  // namespace

int main(int argc, char** argv)
{
    // Started by the tests, also under ThreadSanitizer: judged as they are.
    zmtest::UseLibraryRaceFilter();
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    int32_t zoom = 100;
    bool live = false, bare = false, deep = false;
    std::u16string viewFile, burntFile;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--zoom" && i + 1 < argc)
            zoom = std::atoi(argv[++i]);
        else if (arg == "--live")
            live = true;
        else if (arg == "--bare")
            bare = true;
        else if (arg == "--deep")
            deep = true;
        else if (arg == "--save-view" && i + 1 < argc)
            viewFile = QString::fromLocal8Bit(argv[++i]).toStdU16String();
        else if (arg == "--save-burnt" && i + 1 < argc)
            burntFile = QString::fromLocal8Bit(argv[++i]).toStdU16String();
    }
    theApp.SetDefaults();
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    theApp.m_EnglishResource = english.get();
    theApp.m_JapaneseResource = GetJapaneseResource();
    theApp.m_Language = 1;
    LoadMeasureTexts(theApp.CurrentResource());
    if (!bare)
        AddDistance();

    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_CaptureMode = CAPTURE_STOPPED;
    if (deep)
        camera.m_Kind = CAMKIND_QH32;
    camera.m_SizeEH = kWidth;
    camera.m_SizeEV = kHeight;
    theApp.m_Zoom[0] = zoom;
    const CDibImage still = deep ? DeepStill() : Still();
    QWidget host;
    host.resize(800, 800);
    CImageDlg window;
    window.Create(&host);
    host.show();
    window.setGeometry(0, 0, 600, 500);
    window.m_Still.Replace(still);
    window.LayoutPicture();
    if (live) {
        camera.m_CaptureMode = CAPTURE_LIVE;
        window.DrawFrame(&still);
    }
    QWidget* picture = window.PictureControl();
    const QPixmap shown = picture->grab();
    bool saved = shown.save(QString::fromLocal8Bit(argv[1]));
    theApp.m_Save.Measure = 1;
    theApp.m_Save.MeasureMode = 0;
    theApp.m_Measure.SaveFlg = 1;
    theApp.m_Save.SaveArea = 1;
    if (!viewFile.empty())
        saved = window.WriteImageFile(viewFile.c_str(), &still, false) == 1 && saved;
    theApp.m_Save.SaveArea = 0;
    if (!burntFile.empty())
        saved = window.WriteImageFile(burntFile.c_str(), &still, false) == 1 && saved;
    std::printf("%s %s picture %d x %d ratio %g\n", saved ? "wrote" : "could not write", argv[1], picture->width(),
                picture->height(), picture->devicePixelRatioF());
    camera.m_CaptureMode = CAPTURE_STOPPED;
    theApp.m_MeasureChain.RemoveAll();
    theApp.m_EnglishResource = nullptr;
    return saved ? 0 : 1;
}
