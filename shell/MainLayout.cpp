/*
 * Child rectangles are computed in two stages. PlaceAreas works with positions and sizes, which
 * may turn negative in a small window, and ToRect then cuts negative sizes to 0. ComputeLayout
 * adds the status bar and splits the image area at the divider; MoveDivider goes the other way,
 * from a cursor to an offset.
 */
#include "shell/MainLayout.h"

#include <algorithm>
#include <cstdlib>

namespace {

// A rectangle by position and size; a negative size becomes 0.
RECT RectOf(int32_t x, int32_t y, int32_t width, int32_t height)
{
    return {x, y, x + std::max(width, 0), y + std::max(height, 0)};
}

struct BOX {
    int32_t x, y, w, h;
};

struct AREAS {
    BOX panel, image, strip;
};

// Steps 2-6 of the layout: panel, image area and strip before sizing.
AREAS PlaceAreas(const LAYOUTINPUT& in)
{
    const int32_t W = in.ClientWidth;
    const int32_t A = in.ClientHeight - in.StatusHeight;
    const int32_t P = ScaleDpi(LAYOUT_PANEL_WIDTH, in.DpiX);
    const int32_t X = ScaleDpi(LAYOUT_PANEL_INDENT, in.DpiX);
    const int32_t T = ScaleDpi(LAYOUT_STRIP_HEIGHT, in.DpiY);
    const int32_t Y = ScaleDpi(LAYOUT_STRIP_INDENT, in.DpiY);

    // Panel right and strip at the bottom, until the blocks below override it. A 1000 x 700 client
    // with a status bar of 20 at 96 DPI gives A = 680, an image of 790 x 540, the panel at x 800
    // and the strip at y 550.
    AREAS a;
    a.panel = {W - P, 0, P, A};
    a.image = {0, 0, W - X, A - Y};
    a.strip = {0, A - T, W - X, T};
    if (in.MenuLR) {
        a.panel.x = 0;
        a.image.x = X;
    }
    a.strip.x = a.image.x;
    if (in.TNTB) {
        a.strip.y = 0;
        a.image.y = Y;
    }
    if (in.TNPriority) {
        a.strip.x = 0;
        a.strip.w = W;
        a.panel.h = A - Y;
        a.panel.y = in.TNTB ? Y : 0;
    }
    // The hidden cases come last because they undo earlier choices: the left indent of MenuLR
    // here, the panel height cut by TNPriority below.
    if (!in.ShowMenu) {
        a.image.x = 0;
        a.image.w = W;
        a.strip.x = 0;
        a.strip.w = W;
    }
    if (!in.ShowThumbnail) {
        a.image.y = 0;
        a.image.h = A;
        a.panel.y = 0;
        a.panel.h = A;
    }
    return a;
}

RECT ToRect(const BOX& b) { return RectOf(b.x, b.y, b.w, b.h); }

}  // namespace

int32_t ScaleDpi(int32_t size, int32_t dpi)
{
    return MulDiv(size, dpi, 96);
}

int32_t ClampSplitPos(int32_t splitPos, int32_t extent)
{
    const int32_t half = std::max(extent, 0) / 2;
    const int32_t limit = half - LAYOUT_DIVIDER_GAP;
    // std::clamp needs a low bound not above the high one, so an extent under 10 ends here.
    if (limit < 0)
        return 0;
    return std::clamp(splitPos, -limit, limit);
}

RECT ComputeImageArea(const LAYOUTINPUT& in)
{
    return ToRect(PlaceAreas(in).image);
}

MAINLAYOUT ComputeLayout(const LAYOUTINPUT& in)
{
    const AREAS a = PlaceAreas(in);
    MAINLAYOUT out = {};
    out.StatusBar = RectOf(0, in.ClientHeight - in.StatusHeight, in.ClientWidth, in.StatusHeight);
    out.Panel = ToRect(a.panel);
    out.Strip = ToRect(a.strip);
    out.ImageArea = ToRect(a.image);
    out.ShowPanel = in.ShowMenu != 0;
    out.ShowStrip = in.ShowThumbnail != 0;

    const BOX& img = a.image;
    if (!in.TwoCameraMode) {
        out.Image[0] = out.ImageArea;
        return out;
    }
    const int32_t gap = 2 * LAYOUT_DIVIDER_GAP;
    if (in.Flg) {
        const int32_t w = std::max(img.w, 0);
        const int32_t o = ClampSplitPos(in.SplitPos, w);
        // A positive offset moves the divider left: width 790 and offset 50 give 395 - 50 - 5 =
        // 340, the gap of 10, then 440.
        const int32_t w1 = w / 2 - o - LAYOUT_DIVIDER_GAP;
        out.Image[0] = RectOf(img.x, img.y, w1, img.h);
        out.Image[1] = RectOf(img.x + std::max(w1, 0) + gap, img.y, w / 2 + o - LAYOUT_DIVIDER_GAP, img.h);
    } else {
        const int32_t h = std::max(img.h, 0);
        const int32_t o = ClampSplitPos(in.SplitPos, h);
        const int32_t h1 = h / 2 - o - LAYOUT_DIVIDER_GAP;
        out.Image[0] = RectOf(img.x, img.y, img.w, h1);
        out.Image[1] = RectOf(img.x, img.y + std::max(h1, 0) + gap, img.w, h / 2 + o - LAYOUT_DIVIDER_GAP);
    }
    return out;
}

RECT DividerDragRect(const MAINLAYOUT& layout)
{
    return {layout.Image[0].left, layout.Image[0].top, layout.Image[1].right, layout.Image[1].bottom};
}

bool PointInRect(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

DIVIDERSTATE MoveDivider(const RECT& imageArea, POINT cursor, POINT previous, int32_t flg)
{
    const int32_t dx = std::abs(cursor.x - previous.x);
    const int32_t dy = std::abs(cursor.y - previous.y);
    if (dx > dy)
        flg = 1;
    else if (dy > dx)
        flg = 0;
    const int32_t w = imageArea.right - imageArea.left;
    const int32_t h = imageArea.bottom - imageArea.top;
    DIVIDERSTATE out;
    out.Flg = flg;
    // Inverse of the split in ComputeLayout: cursor 345 in an area from 0 to 790 gives offset 50,
    // whose gap runs from 340 to 350. The offset is not limited here; ComputeLayout does that.
    out.SplitPos = flg ? w / 2 - cursor.x + imageArea.left : h / 2 - cursor.y + imageArea.top;
    return out;
}
