/*
 * Turns a zoom percent, a client area and an image size into a picture size, scroll bars and
 * offsets, and maps points both ways between window and image. A percent of 0 or less takes the
 * Fit path, where each axis gets its own scale from the picture rectangle and scrolling is
 * ignored; a positive one uses the view's single factor and its offsets. The functions keep no
 * state, so the caller carries results onward: picture size first, then factor, then clamped
 * offset and bar position. A separate check at the end compares a slot's frame size with the size
 * expected of the camera.
 */
#include "view/ViewGeometry.h"

#include "camera/CameraKind.h"
#include "view/CaptureRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

// The kind-60 sensor delivers one of two fixed frames.
constexpr SIZE kKind60Full = {4000, 3000};
constexpr SIZE kKind60Reduced = {2048, 1080};
// The converter boxes deliver the frame of the format that the window's size
// chose, never their nominal default frame.
constexpr KindSet kFormatFrameKinds = "129, 130";

// Fit scales of both axes; false when the picture or the image is empty.
bool FitScales(const VIEWSTATE& view, int32_t imageWidth, int32_t imageHeight, double* fx, double* fy)
{
    const int32_t pw = view.Picture.right - view.Picture.left;
    const int32_t ph = view.Picture.bottom - view.Picture.top;
    // On false, fx and fy stay unwritten, so callers must test the result before using them.
    if (pw <= 0 || ph <= 0 || imageWidth <= 0 || imageHeight <= 0)
        return false;
    *fx = double(pw) / imageWidth;
    *fy = double(ph) / imageHeight;
    return true;
}

}  // namespace

int32_t UsableZoomPercent(int32_t stored)
{
    return stored < 0 || stored > ZOOM_MAX_PERCENT ? ZOOM_DEFAULT_PERCENT : stored;
}

double UsableRatio(double ratio)
{
    // NaN fails the comparison and infinity fails isfinite, so both become 1.
    return ratio > 0.0 && std::isfinite(ratio) ? ratio : 1.0;
}

int32_t DeviceExtent(int32_t units, double ratio)
{
    const double r = UsableRatio(ratio);
    // The cap at INT32_MAX is applied while the value is still a double, because casting a larger
    // one to int32_t is undefined.
    if (r == 1.0)
        return units;
    // A hair below whole numbers: 1.5 x 200 is 300 device pixels, not 301.
    return int32_t(std::min(std::ceil(units * r - 1e-6), double(INT32_MAX)));
}

SIZE PictureUnits(const VIEWSTATE& view)
{
    return {std::max<int32_t>(1, view.Picture.right - view.Picture.left),
            std::max<int32_t>(1, view.Picture.bottom - view.Picture.top)};
}

SIZE DevicePictureSize(const VIEWSTATE& view)
{
    const SIZE units = PictureUnits(view);
    return {DeviceExtent(units.cx, view.Ratio), DeviceExtent(units.cy, view.Ratio)};
}

double ZoomFactor(int32_t percent, int32_t pictureWidth, int32_t imageWidth)
{
    if (percent > 0)
        return percent / 100.0;
    if (pictureWidth <= 0 || imageWidth <= 0)
        return 1.0;
    // Only the width sets the Fit factor; the point transforms scale the height separately, since
    // PictureSize truncates it.
    return double(pictureWidth) / imageWidth;
}

SIZE PictureSize(int32_t percent, int32_t clientWidth, int32_t clientHeight, int32_t imageWidth,
                 int32_t imageHeight)
{
    const int64_t cw = std::max(clientWidth, 0);
    const int64_t ch = std::max(clientHeight, 0);
    const int64_t w = imageWidth;
    const int64_t h = imageHeight;
    if (percent <= 0) {
        if (w <= 0 || h <= 0)
            return {int32_t(cw), int32_t(ch)};
        // Cross-multiplying compares the aspects without rounding, in 64 bits because the products
        // can pass 32. A 4000 x 3000 image in 1000 x 600 gives 3,000,000 > 2,400,000, so the
        // height limits and the picture is 800 x 600.
        if (h * cw > w * ch)
            return {int32_t(w * ch / h), int32_t(ch)};
        if (w * ch > h * cw)
            return {int32_t(cw), int32_t(h * cw / w)};
        return {int32_t(cw), int32_t(ch)};
    }
    const double z = percent / 100.0;
    int32_t width = int32_t(std::min(double(std::max<int64_t>(w, 0)) * z, double(cw)));
    int32_t height = int32_t(std::min(double(std::max<int64_t>(h, 0)) * z, double(ch)));
    // Whole zoomed pixels only: a multiple of (int)z.
    const int32_t step = int32_t(z);
    // At 250 percent the step is 2 and a width of 1001 becomes 1000. Below 100 percent the step is
    // 0, so this test also prevents a division by zero.
    if (step > 1) {
        width = width / step * step;
        height = height / step * step;
    }
    return {width, height};
}

double ClampOffset(double offset, int32_t pictureExtent, double zoom, int32_t imageExtent)
{
    if (!(zoom > 0.0))
        return 0.0;
    const double lowest = pictureExtent / zoom - imageExtent;
    // The upper bound comes last: when the zoomed image is smaller than the picture, lowest is
    // positive and the result must still be 0. Picture 800, zoom 2 and image 1000 give the range
    // -600 to 0.
    return std::min(std::max(offset, lowest), 0.0);
}

SCROLLBARSTATE ScrollBarFor(int32_t pictureExtent, double zoom, int32_t imageExtent, double offset)
{
    const int32_t total = int32_t(imageExtent * zoom);
    if (pictureExtent >= total)
        return {false, 0, 0, 0};
    const int32_t page = std::max(pictureExtent, 0);
    // Offsets count image pixels and bar positions count zoomed ones: offset -150 at zoom 2 is
    // position 300.
    const int32_t position = -int32_t(zoom * offset);
    return {true, total, page, std::clamp(position, 0, total - page)};
}

SCROLLBARNEED ScrollBarsNeeded(int32_t percent, int32_t width, int32_t height, int32_t barExtent, int32_t imageWidth,
                               int32_t imageHeight)
{
    SCROLLBARNEED need = {false, false};
    if (percent <= 0)
        return need;
    const double z = percent / 100.0;
    // The second pass sees the room the first pass's bars take; a bar it
    // adds only takes more room from the other, which has its bar already.
    for (int pass = 0; pass < 2; ++pass) {
        // With bars 20 thick, a 990 x 900 image at 100 percent in 1000 x 800 first needs only the
        // vertical bar. That leaves 980 of width, so the second pass adds the horizontal one.
        const SIZE picture = PictureSize(percent, width - (need.Vertical ? barExtent : 0),
                                         height - (need.Horizontal ? barExtent : 0), imageWidth, imageHeight);
        need.Horizontal = need.Horizontal || ScrollBarFor(picture.cx, z, imageWidth, 0.0).Shown;
        need.Vertical = need.Vertical || ScrollBarFor(picture.cy, z, imageHeight, 0.0).Shown;
    }
    return need;
}

int32_t ScrollPositionFor(int32_t code, int32_t position, int32_t thumb, int32_t limit)
{
    int32_t next = position;
    switch (code) {
    case SB_LINEUP:
        next = position - SCROLL_LINE_STEP;
        break;
    case SB_LINEDOWN:
        next = position + SCROLL_LINE_STEP;
        break;
    case SB_PAGEUP:
        next = position - SCROLL_PAGE_STEP;
        break;
    case SB_PAGEDOWN:
        next = position + SCROLL_PAGE_STEP;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        next = thumb;
        break;
    case SB_TOP:
        next = 0;
        break;
    case SB_BOTTOM:
        next = limit;
        break;
    default:
        break;
    }
    // Codes without a case, such as SB_ENDSCROLL, keep the position but are still clamped. A
    // negative limit counts as 0, as std::clamp needs ordered bounds.
    return std::clamp(next, 0, std::max(limit, 0));
}

int32_t WheelPositionFor(int32_t position, int32_t delta, int32_t limit)
{
    if (delta == 0)
        return position;
    // Only the sign of delta counts, so a larger turn in one call still moves a single step.
    const int32_t next = position + (delta > 0 ? -SCROLL_WHEEL_STEP : SCROLL_WHEEL_STEP);
    return std::clamp(next, 0, std::max(limit, 0));
}

double OffsetForPosition(int32_t position, double zoom)
{
    if (!(zoom > 0.0))
        return 0.0;
    // Truncation lands on a whole image pixel: position 301 at zoom 2 gives -150, which
    // ScrollBarFor reports as 300.
    return -double(int32_t(position / zoom));
}

int32_t PointToImageD(const VIEWSTATE& view, int32_t imageWidth, int32_t imageHeight, POINT point, double* x,
                      double* y)
{
    const double px = point.x - view.Picture.left;
    const double py = point.y - view.Picture.top;
    double rx = 0.0;
    double ry = 0.0;
    int32_t result = 1;
    if (view.ZoomPercent > 0) {
        // The offset is subtracted after dividing because it is in image pixels: 100 units into
        // the picture at zoom 2 with ScrollX -30 is column 80. Nothing is clamped, so points
        // outside the picture can give coordinates outside the image.
        rx = px / view.Zoom - view.ScrollX;
        ry = py / view.Zoom - view.ScrollY;
    } else {
        double fx = 0.0;
        double fy = 0.0;
        if (FitScales(view, imageWidth, imageHeight, &fx, &fy)) {
            rx = px / fx;
            ry = py / fy;
        } else {
            result = 0;
        }
    }
    if (x)
        *x = rx;
    if (y)
        *y = ry;
    return result;
}

int32_t PointToImage(const VIEWSTATE& view, int32_t imageWidth, int32_t imageHeight, POINT point, int32_t* x,
                     int32_t* y)
{
    double dx = 0.0;
    double dy = 0.0;
    const int32_t result = PointToImageD(view, imageWidth, imageHeight, point, &dx, &dy);
    // Truncation maps -0.4 to 0, so a point just outside the left edge looks like column 0;
    // PointToImageD keeps the difference.
    if (x)
        *x = int32_t(dx);
    if (y)
        *y = int32_t(dy);
    return result;
}

int32_t ImageToWindow(const VIEWSTATE& view, int32_t imageWidth, int32_t imageHeight, double x, double y,
                      double* wx, double* wy)
{
    double fx = view.Zoom;
    double fy = view.Zoom;
    double sx = view.ScrollX;
    double sy = view.ScrollY;
    if (view.ZoomPercent <= 0) {
        sx = sy = 0.0;
        // On failure wx and wy are left unwritten, unlike PointToImageD, which stores zeros.
        if (!FitScales(view, imageWidth, imageHeight, &fx, &fy))
            return 0;
    }
    if (wx)
        *wx = view.Picture.left + (x + sx) * fx;
    if (wy)
        *wy = view.Picture.top + (y + sy) * fy;
    return 1;
}

RECT VisibleImageRect(const VIEWSTATE& view, int32_t clientWidth, int32_t clientHeight, int32_t imageWidth,
                      int32_t imageHeight)
{
    if (view.ZoomPercent <= 0)
        return {0, 0, imageWidth, imageHeight};
    const double z = view.Zoom;
    RECT r = {0, 0, imageWidth, imageHeight};
    // An axis on which the client is wider than the zoomed image keeps its full extent. Otherwise
    // client 800, zoom 2 and ScrollX -150 give 150 to 550; the right edge is not clamped to the
    // image here.
    if (!(clientWidth > imageWidth * z)) {
        r.left = -int32_t(view.ScrollX);
        r.right = int32_t(clientWidth / z) - int32_t(view.ScrollX);
    }
    if (!(clientHeight > imageHeight * z)) {
        r.top = -int32_t(view.ScrollY);
        r.bottom = int32_t(clientHeight / z) - int32_t(view.ScrollY);
    }
    return r;
}

int32_t FrameSizeMismatch(const FRAMESIZEINPUT& in)
{
    // The camera kind is tested first, so for these kinds the ROI, binning and software-subsample
    // fields have no effect.
    if (in.Kind == CAMKIND_IMX226_J5) {
        const SIZE expected = in.SubSample != 0 ? kKind60Reduced : kKind60Full;
        return in.SlotWidth != expected.cx || in.SlotHeight != expected.cy;
    }
    if (kFormatFrameKinds.Has(in.Kind))
        return 0;
    if (!in.SupportsRoi && (in.SlotWidth != in.DefaultWidth || in.SlotHeight != in.DefaultHeight))
        return 1;
    // Only the width is compared: a default of 4000 with a factor of 2 expects 2000.
    if (in.BinningScaled && in.SlotWidth != in.DefaultWidth / SubsampleFactor(in.SubSample))
        return 1;
    return in.NeedSoftwareSubsample ? 1 : 0;
}
