#pragma once
// An image window showing a still image of 8, 16 or 24 bits at a zoom, a
// recording stand-in for the main window's status panes, a result list and
// a counter list, and the mouse and key events that tests send to it in
// image pixel coordinates.
#include "app/ZurazuzApp.h"
#include "measure/MeasureFactory.h"
#include "tests/view/ThumbnailTestSupport.h"
#include "view/ImageDlg.h"

#include <QEvent>
#include <QTreeWidget>
#include <QWidget>
#include <gtest/gtest.h>

namespace zmtest {

constexpr int32_t kMouseImageWidth = 200;
constexpr int32_t kMouseImageHeight = 150;

class CMouseWindowFixture {
public:
    CMouseWindowFixture();
    ~CMouseWindowFixture();

    // Shows a still image of bits (8, 16 or 24) at zoom percent in the window
    // (340 x 260); pixel (x, y) from the top holds x + y (16-bit: 64 times
    // that, the 8-bit display image x + y).
    void ShowStill(int32_t bits, int32_t zoomPercent);
    // The window point of image point p at the current zoom and scroll.
    QPoint At(DPOINT p) const;
    void Move(DPOINT p);
    void Press(Qt::MouseButton button, DPOINT p);
    void Release(Qt::MouseButton button, DPOINT p);
    // A move to p, then a press and a release there.
    void Click(Qt::MouseButton button, DPOINT p);
    // A move with the right button held, as a drag does.
    void RightDrag(DPOINT from, DPOINT to);

    // Arms a new object of kind, as the control panel does.
    static void Arm(MEASUREKIND kind);
    // An object of kind with points, finished and appended to the chain
    // with its rows.
    static CMeasureBase* AddFinished(MEASUREKIND kind, std::initializer_list<DPOINT> points, int32_t camera = 0);
    // The last text sent to pane, empty when none was.
    std::u16string LastPane(int32_t pane) const;
    // Whether any text went to pane.
    bool PaneSent(int32_t pane) const;

    // A mouse event of the picture at window point at, sent straight to it.
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint at);
    Qt::MouseButtons m_Buttons;

    QWidget m_Host;
    CMessageRecorder m_Main;
    QTreeWidget m_Results;
    QTreeWidget m_Counts;
    CImageDlg m_Window;
};

}  // namespace zmtest
