// CImageDlg: the timer ticks that show the camera's state: its temperature
// and the cooled heads' caption, the frame rates, and the over-temperature
// warning.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "platform/MessageBox.h"
#include "platform/ThreadCall.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"
#include "view/CaptureRules.h"

#include <cmath>
#include <cstdio>

namespace {

// Status-bar panes of the main window.
constexpr int32_t kPaneTemperature = 6;
constexpr int32_t kPaneDisplayFps = 7;
constexpr int32_t kPaneCameraFps = 8;

constexpr uint32_t IDS_OVERHEAT = 3257;

// Kinds whose temperature pane stays empty.
constexpr KindSet kNoTemperatureTextKinds = "18, 20, 22, 26, 30";
// Cooled heads: the temperature is always shown and the caption tells
// whether the cooler is on; the over-temperature warning repeats for them.
constexpr KindSet kCooledHeadKinds = "19, 21, 27, 31";
// Kinds whose readings pass the shared history while the cooler is on.
constexpr KindSet kHistoryKinds = "19, 21";

std::u16string FormatNumber(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return FromUtf8(text);
}

std::u16string Celsius(double value)
{
    return FormatNumber("%.1f \u00B0C", value);
}

CRadUvaU3J5Base* ServingJ5(const CCameraContext& camera)
{
    return camera.IsJ5Kind() ? camera.m_pJ5.get() : nullptr;
}

bool ReadsFpgaTemperature(const CCameraContext& camera)
{
    CRadUvaU3J5Base* j5 = ServingJ5(camera);
    return j5 && j5->IsFpgaTemperatureAvailable();
}

// A reading into value: true when the driver answered with a number.
template <class READ>
bool ReadFinite(double& value, READ read)
{
    double reading = 0.0;
    if (!read(&reading) || !std::isfinite(reading))
        return false;
    value = reading;
    return true;
}

}  // namespace

void CImageDlg::PostStatusText(int32_t pane, const QString& text)
{
    QObject* main = theApp.m_pMainWnd;
    if (main)
        PostToObjectThread(main,
                           [main, pane, text] { SendMessageW(main, WM_SET_STATUS_TEXT, WPARAM(pane), LPARAM(text.utf16())); });
}

void CImageDlg::ReadSensorTemperature(CCameraContext& camera)
{
    CRadUvaU3J5Base* j5 = ServingJ5(camera);
    double t = 0.0;
    bool read = false;
    if (j5) {
        read = ReadFinite(t, [j5](double* out) { return j5->GetTemperature(out) != 0; });
    } else if (camera.m_Kind == CAMKIND_Q75REDE_KEZ) {
        auto* kez = dynamic_cast<CZCMSdkLibKEZ*>(camera.m_pUsb2.get());
        read = kez && ReadFinite(t, [kez](double* out) { return kez->GetSensorTemperature(out) != 0; });
    }
    if (read) {
        if (kHistoryKinds.Has(camera.m_Kind) && camera.m_Peltier > 0)
            t = theApp.m_TempHistory.Filter(t);
        camera.m_SensorTemp = t;
    }
    if (j5)
        ReadFinite(camera.m_FpgaTemp, [j5](double* out) { return j5->GetFpgaTemperature(out) != 0; });
}

std::u16string CImageDlg::TemperatureText(CCameraContext& camera)
{
    const int32_t kind = camera.m_Kind;
    if (kind == CAMKIND_Q57ZELT_J5)
        return camera.m_Peltier > 0 ? Celsius(camera.m_SensorTemp) : std::u16string();
    if (kNoTemperatureTextKinds.Has(kind))
        return {};
    if (kCooledHeadKinds.Has(kind)) {
        if (QWidget* main = theApp.m_pMainWnd)
            main->setWindowTitle(QString::fromStdU16String(std::u16string(TextView(theApp.m_Caption))) +
                                 QStringLiteral(" [Peltier]") +
                                 (camera.m_Peltier > 0 ? QStringLiteral("ON") : QStringLiteral("OFF")));
        return Celsius(camera.m_SensorTemp);
    }
    double t = camera.m_SensorTemp;
    CRadUvaU3J5Base* j5 = ServingJ5(camera);
    if (j5 && j5->IsSensorTempOffsetAvailable())
        t += camera.m_SensorTempOffset;
    return camera.HasTemperatureSensor() ? Celsius(t) : std::u16string();
}

void CImageDlg::OnTemperatureTimer()
{
    KillTimer(TIMER_TEMPERATURE);
    if ((m_CameraIndex & 1) == (theApp.m_ActiveCamera & 1)) {
        CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
        if (!(camera.m_Kind == CAMKIND_Q57ZELT_J5 && camera.m_Peltier <= 0))
            ReadSensorTemperature(camera);
        camera.m_SensorTempText = TemperatureText(camera);
        PostStatusText(kPaneTemperature, QString::fromStdU16String(camera.m_SensorTempText));
        camera.m_FpgaTempText =
            ReadsFpgaTemperature(camera) ? FormatNumber("%.3f \u00B0C", camera.m_FpgaTemp) : std::u16string();
    }
    SetTimer(TIMER_TEMPERATURE, uint32_t(m_TempTimerPeriod));
}

void CImageDlg::OnFpsTimer()
{
    if ((m_CameraIndex & 1) != (theApp.m_ActiveCamera & 1))
        return;
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    std::u16string display;
    std::u16string rate;
    if (camera.m_CaptureMode.load() == CAPTURE_LIVE) {
        // The rate of the frames drawn, by whichever path draws them; 0 once
        // nothing draws. The camera's last rate would claim a moving picture
        // too once the capture thread has ended (the camera was lost).
        const bool capturing = m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_STOPPED;
        display = FormatNumber("%.1f fps", DisplayRateNow(GetTickCount()));
        rate = FormatNumber("%.1f fps", capturing ? double(camera.GetFrameRate()) : 0.0);
    }
    CopyText(m_DisplayRateText, display);
    CopyText(m_CameraRateText, rate);
    PostStatusText(kPaneDisplayFps, QString::fromStdU16String(display));
    PostStatusText(kPaneCameraFps, QString::fromStdU16String(rate));
}

double CImageDlg::DisplayRateNow(uint32_t now) const
{
    return ShownDisplayRate(m_DisplayFps.load(), now - m_LastDrawnTick.load());
}

void CImageDlg::OnOverheatTimer()
{
    KillTimer(TIMER_OVERHEAT);
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (camera.m_SensorTemp >= double(OVERHEAT_CELSIUS)) {
        QString text = theApp.LoadText(IDS_OVERHEAT);
        text.replace(QStringLiteral("%d"), QString::number(OVERHEAT_CELSIUS));
        MessageBoxW(this, text, QString(), MB_OK | MB_ICONEXCLAMATION);
    }
    if (kCooledHeadKinds.Has(camera.m_Kind))
        SetTimer(TIMER_OVERHEAT, OVERHEAT_REPEAT_PERIOD);
}
