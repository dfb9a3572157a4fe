// Renders a still picture with one object of every kind, the grid, the
// target, the reference cross and the scale bar burnt in as a saved image
// gets them, for looking at the overlays in both languages.
//   overlay_preview <output.png> [--lang ja|en] [--selected] [--zoom Z] [--view P]
// With --zoom the objects are drawn as an image window at that zoom shows
// them (labels scaled), without the other overlays. With --view the picture
// is what a stopped image window at zoom P percent shows: every overlay,
// with the reference cross and profile lines (one of them not complete)
// that saved images never carry.
#include "app/ZurazuzApp.h"
#include "measure/DrawText.h"
#include "measure/MeasureDraw.h"
#include "measure/MeasureFactory.h"
#include "measure/MeasureTexts.h"
#include "platform/ResourceModule.h"
#include "res/JapaneseResource.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>
#include "tests/support/LabelStyle.h"
#include "tests/support/TestPaths.h"

namespace {

// The sheet has 4 columns and, by the sizes used below, 4 rows: 880 x 700 pixels. The 15 kinds of
// Layout() fill all cells but the last, and a 17th kind would fall outside the picture.
constexpr int kCell = 220, kCellHeight = 175, kColumns = 4;

// The points are relative to the top left corner of the kind's cell; AddObjects shifts them into
// place.
struct KindPoints {
    MEASUREKIND kind;
    std::vector<DPOINT> points;
};

// The order of the entries decides the cells, row by row from the left. Adding one in the middle
// moves all later ones.
const std::vector<KindPoints>& Layout()
{
    static const std::vector<KindPoints> layout = {
        {MK_LINE, {{20, 40}, {180, 100}}},
        {MK_CIRCLE, {{60, 90}, {140, 90}, {100, 50}}},
        {MK_VERTICAL, {{20, 20}, {30, 150}, {120, 60}, {170, 120}}},
        {MK_CONTLINE, {{20, 130}, {70, 40}, {130, 120}, {190, 50}}},
        {MK_TWOCIRCLE, {{20, 60}, {80, 60}, {50, 30}, {120, 110}, {180, 110}, {150, 80}}},
        {MK_AREALINE, {{30, 30}, {180, 50}, {150, 150}, {40, 130}}},
        {MK_AREACIRCLE, {{50, 80}, {130, 80}, {90, 40}}},
        {MK_AREARECT, {{30, 40}, {170, 40}, {100, 130}}},
        {MK_AREARHOMBUS, {{20, 40}, {140, 40}, {190, 140}}},
        {MK_ANGLETRIGONE, {{30, 140}, {100, 40}, {180, 140}}},
        {MK_ANGLETWOLINE, {{20, 40}, {180, 60}, {20, 140}, {180, 100}}},
        {MK_CROSSLINE, {{110, 95}}},
        {MK_SCALE, {{20, 100}, {185, 100}}},
        {MK_TEXT, {{20, 40}}},
        {MK_COUNTPOINTS, {{40, 50}, {80, 120}, {120, 60}, {160, 130}, {190, 40}}},
    };
    return layout;
}

// Builds one object per entry of Layout() and adds it to the application's chain, from which each
// way of drawing takes it. The count points, for example, are entry 14: column 2, row 3, so their
// cell starts at (440, 525) and their first point (40, 50) lands on (480, 575).
void AddObjects(bool selected)
{
    CMeasureBase style;
    SetLabelStyle(style, MU_MICROMETRE, 2, 0.5);
    int32_t row = 1, cell = 0;
    for (const KindPoints& entry : Layout()) {
        CMeasureBase* object = CreateMeasureObject(entry.kind);
        object->CopyStyle(style);
        const double ox = (cell % kColumns) * kCell, oy = (cell / kColumns) * kCellHeight;
        ++cell;
        for (size_t i = 0; i < entry.points.size(); ++i)
            object->SetPoint(int32_t(i), {ox + entry.points[i].x, oy + entry.points[i].y});
        // Set before Calculate, and to the listed points alone: the label positions set further
        // down are not counted.
        object->m_PointCount = int32_t(entry.points.size());
        if (auto* text = dynamic_cast<CDrawText*>(object)) {
            // The size includes the closing zero, so the copied text is terminated.
            static constexpr char16_t kText[] = u"テキスト Text\n2 行目 line 2";
            std::memcpy(text->m_Text, kText, sizeof kText);
        }
        object->Calculate(kColumns * kCell, 4 * kCellHeight);
        // Where the window puts the labels of these kinds while they are placed.
        if (entry.kind == MK_LINE)
            object->SetPoint(2, {ox + 110, oy + 80});
        // These kinds have points 0 to 2, so index 3 is the first one past them, as index 2 is for
        // the line. Both are set after Calculate, so that the positions given here are the last
        // ones written.
        if (entry.kind == MK_AREARECT || entry.kind == MK_AREARHOMBUS)
            object->SetPoint(3, {ox + 80, oy + 85});
        // An object can take several rows of numbers: the call returns how many, and the next
        // object starts after them.
        row += object->SetRowIndex(row);
        object->m_Selected.Reserve(9);
        for (int32_t i = 0; i < 10 && selected; ++i)
            object->m_Selected[i] = 1;
        theApp.m_MeasureChain.Add(object);
    }
}

// Sets the overlays in the application's global state, where the drawing code finds them. The
// saved image and the stopped view both need this call before they draw; the zoomed drawing goes
// without it.
void SetOverlays()
{
    theApp.m_Measure = {1, 1};
    theApp.m_Counter.SaveFlg = 1;
    theApp.m_CrossPosFlg = 1;
    theApp.m_Grid = {1, 0x808080, 10, 10, 1, 1, 110};
    theApp.m_Target.ShowCircle = theApp.m_Target.ShowCrossLine = theApp.m_Target.ShowText = 1;
    theApp.m_Target.ShowPitch = 1;
    // The target and the scale bar below lie in the last cell, which spans (660, 525) to (880,
    // 700) and which no object uses.
    theApp.m_Target.Pos = {770, 620};
    theApp.m_Target.Interval = 10;
    theApp.m_Target.Unit = MU_MICROMETRE;
    theApp.m_Target.CircleNum = 3;
    theApp.m_Target.CircleColor = 0xFF8000;
    theApp.m_Target.LineColor = 0xFF8000;
    theApp.m_Target.SaveFlg = 1;
    theApp.m_Target.TextColor = 0xFFFFFF;
    theApp.m_Target.Font.lfHeight = 14;
    SCALEPARAM scale = {};
    InitScaleParam(scale);
    scale.Scale.Type = 1;
    scale.Scale.Pos = {860, 540};
    scale.Scale.Size = {40, 40};
    scale.Scale.Save = 1;
    theApp.m_ScaleChain.AddCopy(scale);
    theApp.m_Scale.ShowScale = 1;
}

// Two complete profile lines (one inside the part a 200 % view shows) and
// one whose end is not placed yet.
void AddProfileLines()
{
    // Each row is x0, y0, x1, y1 in picture pixels; -1 for both end coordinates marks the end as
    // not placed.
    const int32_t lines[3][4] = {{30, 680, 640, 540}, {240, 345, 435, 185}, {700, 300, -1, -1}};
    for (const auto& ends : lines) {
        const int32_t index = theApp.m_ProfileList.Append();
        std::shared_lock lock(theApp.m_ProfileList.m_Lock);
        PROFILEENTRY* line = theApp.m_ProfileList.At(index);
        line->x0 = ends[0];
        line->y0 = ends[1];
        line->x1 = ends[2];
        line->y1 = ends[3];
    }
}

// The picture of a stopped window at zoomPercent.
void DrawView(CDibImage& picture, const CDibImage& source, int32_t zoomPercent)
{
    // The global state comes first: the overlays, the camera's mode and size and the zoom must all
    // stand before the window is laid out and drawn.
    SetOverlays();
    theApp.m_Scale.ShowCAL = 1;
    AddProfileLines();
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_CaptureMode = CAPTURE_STOPPED;
    camera.m_SizeEH = source.m_Width;
    camera.m_SizeEV = source.m_Height;
    theApp.m_Zoom[0] = zoomPercent;
    // Declared before the window so that it is destroyed after it: a Qt parent deletes the
    // children it still has, and this child lives on the stack.
    QWidget host;
    host.resize(source.m_Width + 40, source.m_Height + 40);
    CImageDlg window;
    window.Create(&host);
    host.show();
    window.setGeometry(0, 0, source.m_Width + 20, source.m_Height + 20);
    // Laid out again here, since the window has only now got its final size.
    window.LayoutPicture();
    window.DrawOverlays(picture, source);
}

// Fills the sheet with a diagonal grey pattern, so that light and dark overlays both stand out.
// The remainder is taken before the division, so the grey runs from 40 to 103 and starts over
// every 256 pixels: x + y = 300 leaves 44, a quarter of it is 11, and the grey is 51.
CDibImage Background()
{
    CDibImage image;
    image.Create(kColumns * kCell, 4 * kCellHeight, 24);
    for (int32_t y = 0; y < image.m_Height; ++y)
        for (int32_t x = 0; x < image.m_Width; ++x)
            std::memset(image.PictureRow(y) + 3 * x, 40 + (x + y) % 256 / 4, 3);
    return image;
}

}  // namespace

// Ends with 0 when the picture was written, 1 when it could not be saved and 2 when no output name
// was given. Arguments it does not know are passed over.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    bool selected = false;
    // Zero means not asked for, here and for the view's zoom. A value that is no number also reads
    // as zero and so gives the saved image's picture.
    double zoom = 0.0;
    int32_t viewZoom = 0;
    int language = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--lang" && i + 1 < argc)
            language = std::strcmp(argv[++i], "en") == 0 ? 1 : 0;
        else if (arg == "--selected")
            selected = true;
        else if (arg == "--zoom" && i + 1 < argc)
            zoom = std::atof(argv[++i]);
        else if (arg == "--view" && i + 1 < argc)
            viewZoom = std::atoi(argv[++i]);
    }
    // The defaults come before everything set by hand. Resources and language must be in place
    // before the measure texts are loaded from the current resource.
    theApp.SetDefaults();
    const auto english = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
    theApp.m_EnglishResource = english.get();
    theApp.m_JapaneseResource = GetJapaneseResource();
    theApp.m_Language = language;
    LoadMeasureTexts(theApp.CurrentResource());
    AddObjects(selected);

    const CDibImage source = Background();
    CDibImage picture;
    // The view wins when both zooms are given.
    if (viewZoom > 0) {
        DrawView(picture, source, viewZoom);
    } else if (zoom > 0) {
        // The picture grows with half the zoom, while the objects are drawn with the full value:
        // zoom 2 gives 880 x 700 and zoom 3 gives 1320 x 1050.
        picture.Create(int32_t(source.m_Width * zoom / 2), int32_t(source.m_Height * zoom / 2), 24);
        const RECT whole = {0, 0, picture.m_Width, picture.m_Height};
        picture.Stretch(&source, &whole, nullptr);
        MEASUREVIEW view;
        view.zx = view.zy = zoom;
        view.client = whole;
        view.showNumbers = 1;
        view.crossPosFlg = 1;
        for (const CMeasureBase* object = theApp.m_MeasureChain.m_Head; object; object = object->m_Next)
            DrawMeasureObject(picture.m_hDC, object, view);
    } else {
        SetOverlays();
        CImageDlg window;
        window.RenderOverlayImage(picture, source);
    }
    // The bitmap's rows lie bottom row first, so they are flipped for the file. Qt picks the file
    // format from the name's ending, and saving fails for an ending it does not know.
    const bool saved = picture.MemoryView().mirrored(false, true).save(QString::fromLocal8Bit(argv[1]));
    theApp.m_MeasureChain.RemoveAll();
    theApp.m_ScaleChain.RemoveAll();
    while (theApp.m_ProfileList.Count() > 0)
        theApp.m_ProfileList.RemoveLast();
    // The application object is global and outlives the resource, which is released when main
    // returns.
    theApp.m_EnglishResource = nullptr;
    std::printf("%s %s\n", saved ? "wrote" : "could not write", argv[1]);
    return saved ? 0 : 1;
}
