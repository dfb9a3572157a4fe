// One overlay object pass over a 2448 x 2048 24-bit frame: 100 or 1000
// objects of mixed kinds (distances, circles, counted points; labels on, a
// tenth selected), at zoom 1 (the whole frame) and at zoom 4 (a 1920 x 1080
// picture), the latter also on a screen of scale 2 (...Ratio2: 3840 x 2160
// device pixels, the painter scaled by 2, pens in device pixels). Ours
// takes the chain lock, formats every label and draws each object; the
// reference draws the same lines, ellipses, crosses and label texts with
// plain QPainter calls from coordinates and strings worked out beforehand,
// on the same image format and scale.
#include "bench/QtBenchMain.h"
#include <benchmark/benchmark.h>

#include "imaging/DibImage.h"
#include "measure/LogFont.h"
#include "measure/MeasureChain.h"
#include "measure/MeasureDraw.h"
#include "measure/MeasureFactory.h"
#include "tests/support/LabelStyle.h"

#include <QApplication>
#include <QPainter>
#include <map>
#include <memory>
#include <random>
#include <tuple>
#include <shared_mutex>
#include <vector>

namespace {

// Times drawing a chain of measuring objects against plain painter calls that give comparable
// output. SceneFor builds a scene the first time a count, zoom and ratio are asked for, and both
// benchmarks of a case then draw that same scene. Ours walks the chain inside the timed loop,
// while the reference first turns each object into a Primitive, so label formatting and coordinate
// work fall outside its timing. Both draw into a DEVICEBUFFER and paint over the previous pass
// without clearing it.
constexpr int kFrameWidth = 2448, kFrameHeight = 2048;

struct Scene {
    CMeasureChain chain;
    MEASUREVIEW view;
    int width = 0, height = 0;
};

// What the reference draws: pens, lines, ellipses and texts in screen pixels.
struct Primitive {
    QPen pen;
    std::vector<QLine> lines;
    std::vector<QRect> ellipses;
    std::vector<std::pair<QRect, QString>> texts;
    QColor textColor;
};

MEASUREKIND KindOf(int i)
{
    static const MEASUREKIND kinds[] = {MK_LINE, MK_CIRCLE, MK_COUNTPOINTS};
    return kinds[i % 3];
}

void Populate(Scene& scene, int count, double zoom)
{
    // Seeding with the count alone gives scenes of equal count the same objects at each zoom and
    // ratio; only the view differs.
    std::mt19937 random(count);
    std::uniform_real_distribution<double> x(0, kFrameWidth), y(0, kFrameHeight), r(10, 120);
    for (int i = 0; i < count; ++i) {
        CMeasureBase* object = CreateMeasureObject(KindOf(i));
        CMeasureBase style;
        SetLabelStyle(style, MU_MICROMETRE, 2, 0.5);
        object->CopyStyle(style);
        const DPOINT a = {x(random), y(random)};
        for (int p = 0; p < 5; ++p)
            object->SetPoint(p, {a.x + 30 * p, a.y + 20 * p});
        // Replaces the point the loop has just set: a circle keeps its radius in the x of point 4
        // and its centre in point 3.
        object->SetPoint(4, {r(random), 0});
        object->m_PointCount = KindOf(i) == MK_COUNTPOINTS ? 5 : KindOf(i) == MK_CIRCLE ? 3 : 3;
        for (int k = 0; k < 4; ++k)
            object->SetResult(k, r(random));
        object->m_Selected.Reserve(3);
        // Every tenth object is selected. As kinds repeat every three, objects 0, 10 and 20 are a
        // line, a circle and a point set, so each kind is also drawn selected.
        object->m_Selected[0] = i % 10 == 0;
        scene.chain.Add(object);
    }
    scene.view.zx = scene.view.zy = zoom;
    scene.width = zoom == 1.0 ? kFrameWidth : 1920;
    scene.height = zoom == 1.0 ? kFrameHeight : 1080;
    // The offset is in frame pixels and is added before zooming. At zoom 4 the picture shows 480 x
    // 270 frame pixels starting at (800, 700).
    scene.view.ox = zoom == 1.0 ? 0.0 : -800.0;
    scene.view.oy = zoom == 1.0 ? 0.0 : -700.0;
    scene.view.client = {0, 0, scene.width, scene.height};
    scene.view.showNumbers = 1;
}

// A back buffer of a scene in device pixels at ratio, its painter scaled
// so that the scene draws in screen pixels.
struct DEVICEBUFFER {
    CDibImage image;
    // False means the image could not be made; the callers then skip the benchmark and must not
    // use the painter.
    bool Make(const Scene& scene, double ratio)
    {
        if (!image.Create(int(scene.width * ratio), int(scene.height * ratio), 24))
            return false;
        image.m_hDC->scale(ratio, ratio);
        return true;
    }
};

// The reference's drawing list of one object, worked out beforehand.
Primitive Precompute(CMeasureBase& object, const MEASUREVIEW& view)
{
    Primitive primitive;
    const bool selected = object.m_Selected.At(0) != 0;
    const COLORREF pen = selected ? InvertColorRef(object.m_PenColor) : object.m_PenColor;
    primitive.pen = QPen(ColorFromColorRef(pen), 1);
    // On a scaled painter a plain pen of width 1 would become 2 device pixels wide at ratio 2; a
    // cosmetic pen stays at 1.
    primitive.pen.setCosmetic(view.ratio != 1.0);
    primitive.textColor = ColorFromColorRef(selected ? InvertColorRef(object.m_TextColor) : object.m_TextColor);
    auto screen = [&](DPOINT p) {
        // Offset first, then zoom, then truncation: at zoom 4 with offset -800, x = 900.3 becomes
        // 401. The ratio is left out because the painter's scale applies it.
        return QPoint(int((p.x + view.ox) * view.zx), int((p.y + view.oy) * view.zy));
    };
    auto cross = [&](QPoint c) {
        primitive.lines.emplace_back(c.x() - 3, c.y(), c.x() + 3, c.y());
        primitive.lines.emplace_back(c.x(), c.y() - 3, c.x(), c.y() + 3);
    };
    // Height of one label row in screen pixels: 16 at zoom 1, 64 at zoom 4. A line's three labels
    // therefore start 0, 17 and 34 below its third point at zoom 1.
    const int h = int(16 * view.zy);
    auto text = [&](QPoint at, const std::u16string& label) {
        primitive.texts.emplace_back(QRect(at, QSize(4000, 4000)),
                                     QString::fromUtf16(label.data(), qsizetype(label.size())));
    };
    if (object.m_Kind == MK_LINE) {
        primitive.lines.emplace_back(screen(object.Point(0)), screen(object.Point(1)));
        for (int k = 0; k < 3; ++k)
            text(screen(object.Point(2)) + QPoint(0, k * (h + 1)), object.LabelString(object.Result(k), 1, 1, u"m", k));
    } else if (object.m_Kind == MK_CIRCLE) {
        const QPoint c = screen(object.Point(3));
        // The radius is truncated before doubling, so the box stays centred on c: radius 50 at
        // zoom 4 gives a box 400 wide.
        const int rx = int(object.Point(4).x * view.zx), ry = int(object.Point(4).x * view.zy);
        primitive.ellipses.emplace_back(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
        cross(c);
        for (int k = 0; k < 4; ++k)
            text(c + QPoint(5, 5 + k * h), object.LabelString(object.Result(k), 1, 1, u"m"));
    } else {
        // Counted points add crosses only, two lines for each point, and no text.
        for (int i = 0; i < object.m_PointCount; ++i)
            cross(screen(object.Point(i)));
    }
    return primitive;
}

Scene& SceneFor(int count, double zoom, double ratio)
{
    static std::map<std::tuple<int, double, double>, std::unique_ptr<Scene>> scenes;
    // The map's operator[] inserts an empty pointer for a new key, which is how the first request
    // is recognised. The scene then lives until the program ends, so the returned reference stays
    // valid.
    std::unique_ptr<Scene>& scene = scenes[{count, zoom, ratio}];
    if (!scene) {
        scene = std::make_unique<Scene>();
        Populate(*scene, count, zoom);
        scene->view.ratio = ratio;
    }
    return *scene;
}

void BM_Overlays_ours(benchmark::State& state, int count, double zoom, double ratio)
{
    Scene& scene = SceneFor(count, zoom, ratio);
    DEVICEBUFFER buffer;
    if (!buffer.Make(scene, ratio)) {
        state.SkipWithError("no buffer");
        return;
    }
    for (auto _ : state) {
        // Taken anew in each pass so that its cost is timed, and held for the whole walk because
        // m_Next is followed from object to object.
        std::shared_lock lock(scene.chain.m_Lock);
        for (const CMeasureBase* object = scene.chain.m_Head; object; object = object->m_Next)
            DrawMeasureObject(buffer.image.m_hDC, object, scene.view);
    }
}

void BM_Overlays_ref(benchmark::State& state, int count, double zoom, double ratio)
{
    Scene& scene = SceneFor(count, zoom, ratio);
    std::vector<Primitive> primitives;
    for (CMeasureBase* object = scene.chain.m_Head; object; object = object->m_Next)
        primitives.push_back(Precompute(*object, scene.view));
    // One font serves all texts, since Populate gives every object the same style. The chain must
    // not be empty here; the registered counts are 100 and 1000.
    QFont font = FontFromLogFont(scene.chain.m_Head->m_Font, zoom);
    DEVICEBUFFER buffer;
    if (!buffer.Make(scene, ratio)) {
        state.SkipWithError("no buffer");
        return;
    }
    QPainter& painter = *buffer.image.m_hDC;
    painter.setFont(font);
    painter.setBrush(Qt::NoBrush);
    for (auto _ : state) {
        for (const Primitive& primitive : primitives) {
            painter.setPen(primitive.pen);
            painter.drawLines(primitive.lines.data(), int(primitive.lines.size()));
            for (const QRect& ellipse : primitive.ellipses)
                painter.drawEllipse(ellipse);
            // drawText takes its colour from the pen, so the pen is switched after the shapes and
            // set again for the next primitive.
            painter.setPen(primitive.textColor);
            for (const auto& [box, text] : primitive.texts)
                painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        }
    }
}

void Register()
{
    struct CASE {
        int zoom;
        int ratio;
    };
    for (int count : {100, 1000})
        for (const CASE c : {CASE{1, 1}, CASE{4, 1}, CASE{4, 2}}) {
            // Ratio 1 is left out of the name: the cases read Overlays100Zoom1, Overlays100Zoom4
            // and Overlays100Zoom4Ratio2, each registered once as _ours and once as _ref.
            const std::string name = "Overlays" + std::to_string(count) + "Zoom" + std::to_string(c.zoom) +
                                     (c.ratio != 1 ? "Ratio" + std::to_string(c.ratio) : std::string());
            benchmark::RegisterBenchmark(("BM_" + name + "_ours").c_str(), BM_Overlays_ours, count, double(c.zoom),
                                         double(c.ratio))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(("BM_" + name + "_ref").c_str(), BM_Overlays_ref, count, double(c.zoom),
                                         double(c.ratio))
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
}

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksWithQt(argc, argv, Register);
}
