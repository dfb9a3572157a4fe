#include "dialogs/ExposureText.h"

#include "app/ZurazuzApp.h"

namespace {

constexpr double kStepsPerSecond = 10000.0;
constexpr double kStepsPerMillisecond = 10.0;
constexpr double kSecondsShownAbove = 0.9;

}  // namespace

QString ExposureSecondsText(double steps, bool english)
{
    const QString second = english ? QStringLiteral("sec") : QStringLiteral("秒");
    const QString millisecond = english ? QStringLiteral("msec") : QStringLiteral("ミリ秒");
    const double seconds = steps / kStepsPerSecond;
    const double reciprocal = steps == 0 ? 0.0 : 1.0 / seconds;
    const bool inSeconds = seconds > kSecondsShownAbove;
    const double shown = inSeconds ? seconds : steps / kStepsPerMillisecond;
    return QStringLiteral("1/%1%2\t%3%4")
        .arg(reciprocal, 0, 'f', 2)
        .arg(second)
        .arg(shown, 0, 'f', 1)
        .arg(inSeconds ? second : millisecond);
}

QString ExposureSecondsText(double steps)
{
    return ExposureSecondsText(steps, theApp.m_Language == 1);
}
