/*
 * Finds the neighbour of a zoom by scanning one table of steps, which must stay in ascending order
 * with fit (0) first and kLargestZoom last.
 */
#include "app/ZoomCycle.h"

namespace {

constexpr int32_t kZoomSteps[] = {0, 50, 100, 200, 400, 800, 1600};
constexpr int32_t kLargestZoom = 1600;

}  // namespace

int32_t NextZoom(int32_t zoom)
{
    if (zoom < 0)
        return zoom;
    for (int32_t step : kZoomSteps)
        if (step > zoom)
            return step;
    return 0;  // from the largest step (or beyond) back to fit
}

int32_t PreviousZoom(int32_t zoom)
{
    if (zoom <= 0)
        return kLargestZoom;
    if (zoom > kLargestZoom)
        return zoom;
    // Keeps the last step below zoom: 150 passes 0, 50 and 100, stops at 200 and gives 100.
    int32_t previous = 0;
    for (int32_t step : kZoomSteps) {
        if (step >= zoom)
            break;
        previous = step;
    }
    return previous;
}

int32_t ZoomStepUp(int32_t zoom)
{
    // Fit is skipped as a target, so both 0 and a negative zoom give 50.
    for (int32_t step : kZoomSteps)
        if (step > 0 && zoom < step)
            return step;
    return kLargestZoom;
}

int32_t ZoomStepDown(int32_t zoom)
{
    int32_t previous = 0;
    for (int32_t step : kZoomSteps) {
        if (zoom <= step || step == kLargestZoom)
            return previous;
        previous = step;
    }
    return previous;
}

QString ZoomText(int32_t zoom)
{
    return zoom == 0 ? QStringLiteral("Fit") : QStringLiteral("%1%").arg(zoom);
}
