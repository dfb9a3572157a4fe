/*
 * Computes the navigator's rectangles from its arguments alone. FitRectToImage finds the area the
 * image fills, NavigatorFrameRect scales a view from image pixels into such an area, and
 * DragNavigatorView goes the other way, from a cursor step to image pixels. Sizes that would
 * divide by zero are turned away first.
 */
#include "dialogs/Navigator.h"

#include <algorithm>

RECT FitRectToImage(const RECT& r, int32_t width, int32_t height)
{
    const int64_t w = int64_t(r.right) - r.left;
    const int64_t h = int64_t(r.bottom) - r.top;
    int64_t W = width;
    int64_t H = height;
    if (W <= 0 && H <= 0) {
        W = w;
        H = h;
    }
    if (H <= 0 || h <= 0 || W < 0 || w <= 0)
        return r;
    if (float(W) / float(H) == float(w) / float(h))
        return r;
    int64_t fw = w;
    int64_t fh = h;
    // Compares the aspects w / h and W / H without dividing: in a 200 x 200 area a 640 x 480 image
    // gives 96000 < 128000, so the height shrinks to 150.
    if (w * H < h * W)
        fh = w * H / W;
    else
        fw = h * W / H;
    // Equal margins on both sides; an odd remainder leaves the result one pixel larger.
    const int64_t mx = (w - std::max<int64_t>(fw, 1)) / 2;
    const int64_t my = (h - std::max<int64_t>(fh, 1)) / 2;
    return {int32_t(r.left + mx), int32_t(r.top + my), int32_t(r.right - mx), int32_t(r.bottom - my)};
}

RECT NavigatorFrameRect(const RECT& view, const RECT& display, const RECT& inner, int32_t width, int32_t height,
                        bool relative)
{
    if (width <= 0 || height <= 0)
        return {};
    const double sx = double(display.right - display.left) / width;
    const double sy = double(display.bottom - display.top) / height;
    RECT out = {int32_t(view.left * sx), int32_t(view.top * sy), int32_t(view.right * sx),
                int32_t(view.bottom * sy)};
    if (relative) {
        const int32_t ox = display.left - inner.left;
        const int32_t oy = display.top - inner.top;
        out = {out.left + ox, out.top + oy, out.right + ox, out.bottom + oy};
    }
    return out;
}

RECT NavigatorInnerRect(const RECT& frame, int32_t headerHeight, int32_t border)
{
    return {frame.left + border, frame.top + headerHeight + 1, frame.right - border, frame.bottom - border};
}

namespace {

// Keeps [low, high) inside [0, size) without changing its length where it
// fits.
void KeepInside(int32_t& low, int32_t& high, int32_t size)
{
    // Both ends move by one step: [-5, 20) becomes [0, 25), and [90, 110) in size 100 becomes [80,
    // 100).
    if (low < 0) {
        high -= low;
        low = 0;
    } else if (high > size) {
        low += size - high;
        high = size;
    }
}

}  // namespace

RECT DragNavigatorView(const RECT& view, int32_t dx, int32_t dy, int32_t innerWidth, int32_t innerHeight,
                       int32_t width, int32_t height)
{
    if (innerWidth <= 0 || innerHeight <= 0 || width <= 0 || height <= 0)
        return view;
    // A step of 10 over an inner width of 200 showing 1000 pixels moves the view by 50.
    const int32_t mx = int32_t(double(dx) * width / innerWidth);
    const int32_t my = int32_t(double(dy) * height / innerHeight);
    RECT out = {view.left + mx, view.top + my, view.right + mx, view.bottom + my};
    KeepInside(out.left, out.right, width);
    KeepInside(out.top, out.bottom, height);
    return out;
}
