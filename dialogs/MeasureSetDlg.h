#pragma once
// "描画設定", the modeless drawing settings dialog of the control panel: six
// tab pages (results, cross line, grid, scale bar, circle, count marks)
// that write pens, colours, fonts, line styles and save flags into theApp
// at once, and a preview of the current page's settings that timer 1369
// redraws every 33 ms into m_PreviewImage, in the screen's own pixels as
// the picture's overlays are drawn; the preview area only blits it.
// Closing (its button, Enter, Escape or the title bar) stops the timer,
// hides the dialog and sends WM_MEASURESET_CLOSED (wParam 1) to the main
// window, which deletes it.
#include "dialogs/MeasurePreview.h"
#include "dialogs/ModelessSetDlg.h"
#include "imaging/DibImage.h"

#include <cstdint>

class CTabPageDlg;
class QTabWidget;

constexpr int TIMER_MEASURE_PREVIEW = 1369;
constexpr int MEASURE_PREVIEW_PERIOD = 33;  // ms
constexpr int MEASURE_PREVIEW_WIDTH = 360;
constexpr int MEASURE_PREVIEW_HEIGHT = 220;

class CMeasureSetDlg : public CModelessSetDlg {
    Q_OBJECT
public:
    explicit CMeasureSetDlg(QWidget* parent = nullptr);

    void OnClose() override;
    // One tick of timer 1369: the sample of the selected tab drawn into
    // m_PreviewImage, and the preview area repainted.
    void OnPreviewTimer();

    CDibImage m_PreviewImage;         // 24 bits, the preview area's size in device pixels
    double m_PreviewRatio = 1.0;      // the preview area's device pixels per window unit
    CTabPageDlg* m_Pages[TAB_COUNT] = {};
    QTabWidget* m_Tab = nullptr;      // 6001
    QWidget* m_PreviewArea = nullptr;  // 1159

protected:
    void OnTick() override { OnPreviewTimer(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void OnInitDialog();
};
