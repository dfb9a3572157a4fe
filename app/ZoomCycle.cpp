#include "app/ZoomCycle.h"

int32_t NextZoom(int32_t zoom)
{
    if (zoom >= 1600)
        return 0;
    if (zoom >= 800)
        return 1600;
    if (zoom >= 400)
        return 800;
    if (zoom >= 200)
        return 400;
    if (zoom >= 100)
        return 200;
    if (zoom >= 50)
        return 100;
    if (zoom >= 0)
        return 50;
    return zoom;
}

int32_t PreviousZoom(int32_t zoom)
{
    if (zoom <= 0)
        return 1600;
    if (zoom <= 50)
        return 0;
    if (zoom <= 100)
        return 50;
    if (zoom <= 200)
        return 100;
    if (zoom <= 400)
        return 200;
    if (zoom <= 800)
        return 400;
    if (zoom <= 1600)
        return 800;
    return zoom;
}

QString ZoomText(int32_t zoom)
{
    return zoom == 0 ? QStringLiteral("Fit") : QStringLiteral("%1%").arg(zoom);
}
