/*
 * Shows the brightness profile of a line as a graph, with boxes to choose its curves and buttons
 * to pause it or save it as CSV or picture. The samples belong to an entry of
 * theApp.m_ProfileList, which the dialog looks up by its own address whenever it needs them.
 * Painting renders the entry into m_GraphImage, and saving a picture reuses that image. Dragging
 * on the axis strip changes m_Upper, the top of the value axis. InitControls starts the timer and
 * loads the boxes; the closing handlers stop it and flag the entry through MarkClosed.
 */
#include "dialogs/ProfileDlg.h"

#include "app/DialogUnits.h"
#include "app/FileUtil.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/MyFileDialog.h"
#include "imaging/DibImage.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/UiFont.h"
#include "platform/WideText.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <cstdio>
#include <mutex>
#include <shared_mutex>

namespace {

constexpr uint32_t IDS_FILE_SAVE_TITLE = 3247;
constexpr uint32_t IDS_CSV_FILTER = 3248;
constexpr uint32_t IDS_FILE_NOT_SAVED = 3264;
constexpr int kTimerMs = 50;
constexpr int kBottomMargin = 50;

// Template 6232 in dialog units.
constexpr int kTemplateWidth = 407;
constexpr int kTemplateHeight = 317;

struct CONTROLPLACE {
    int Id;
    int X, Y, W, H;
};
constexpr CONTROLPLACE kCsvButton = {1185, 300, 296, 50, 20};
constexpr CONTROLPLACE kImageButton = {1186, 356, 296, 50, 20};
constexpr CONTROLPLACE kPauseButton = {1192, 214, 296, 50, 20};
// The order is luminance, red, green, blue, white background. The label arrays, the pointers in
// InitControls and the indices in OnCurveSwitch depend on it.
constexpr std::array<CONTROLPLACE, 5> kBoxes = {{
    {1187, 0, 290, 31, 10},
    {1188, 0, 306, 23, 10},
    {1189, 30, 306, 23, 10},
    {1190, 60, 306, 23, 10},
    {1191, 104, 306, 38, 10},
}};

// "%4d%02d%02d%02d%02d%02d" of the save clock.
std::u16string SecondName()
{
    const QDateTime time = g_SaveClock();
    const QDate date = time.date();
    const QTime clock = time.time();
    // Month to second are padded with zeros, so 9 is written 09, and names with four-digit years
    // sort in time order.
    char name[32];
    std::snprintf(name, sizeof name, "%4d%02d%02d%02d%02d%02d", date.year(), date.month(), date.day(),
                  clock.hour(), clock.minute(), clock.second());
    return FromUtf8(name);
}

}  // namespace

CProfileDlg::CProfileDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("6232");
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 8));
    // Without tracking, move events arrive only while a button is held, and the axis strip could
    // not light up under a hovering pointer.
    setMouseTracking(true);
    const DIALOGBASEUNITS units = DialogBaseUnits(font());
    resize(DluToPixelsX(units, kTemplateWidth), DluToPixelsY(units, kTemplateHeight));

    const auto place = [&](QWidget* control, const CONTROLPLACE& at) {
        control->setGeometry(DluRect(units, at.X, at.Y, at.W, at.H));
    };
    QPushButton* csv = MakePushButton(this, kCsvButton.Id, LangText("CSV保存", "Save CSV"));
    QPushButton* image = MakePushButton(this, kImageButton.Id, LangText("画像保存", "Save image"));
    QPushButton* pause = MakePushButton(this, kPauseButton.Id, LangText("一時停止", "Pause"));
    static const char* const japanese[] = {"輝度", "赤", "緑", "青", "白背景"};
    // The colour boxes stand close together: their English texts are short.
    static const char* const english[] = {"Luminance", "R", "G", "B", "White background"};
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        m_Boxes[i] = MakeCheckBox(this, kBoxes[i].Id, LangText(japanese[i], english[i]));
        place(m_Boxes[i], kBoxes[i]);
        // A box is never narrower than its text needs.
        m_Boxes[i]->resize(std::max(m_Boxes[i]->width(), m_Boxes[i]->sizeHint().width()), m_Boxes[i]->height());
        // clicked is emitted for the user's clicks but not by setChecked. With toggled, the first
        // setChecked in InitControls would run OnCurveSwitch and overwrite m_Switches from boxes
        // not yet set.
        connect(m_Boxes[i], &QCheckBox::clicked, this, &CProfileDlg::OnCurveSwitch);
    }
    for (QPushButton* button : {csv, image, pause}) {
        // No button may act as the default, because Enter closes the dialog in keyPressEvent.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    place(csv, kCsvButton);
    place(image, kImageButton);
    place(pause, kPauseButton);
    connect(csv, &QPushButton::clicked, this, &CProfileDlg::OnSaveCsv);
    connect(image, &QPushButton::clicked, this, &CProfileDlg::OnSaveImage);
    connect(pause, &QPushButton::clicked, this, &CProfileDlg::OnPause);
    m_Anchors = {ANCHOR{csv}, ANCHOR{image}, ANCHOR{pause}, ANCHOR{m_Boxes[4]}, ANCHOR{m_Boxes[0]},
                 ANCHOR{m_Boxes[1]}, ANCHOR{m_Boxes[2]}, ANCHOR{m_Boxes[3]}};
    RecordAnchors();
    m_Timer.setInterval(kTimerMs);
    connect(&m_Timer, &QTimer::timeout, this, &CProfileDlg::OnTimer);
}

// Runs action on the entry whose Window is this dialog and returns false if there is none. The
// list stays locked for reading during the action, so the action must not call WithEntry again.
// Actions that read samples or the data depth take entry.Lock themselves, giving the fixed order
// of list first, then entry.
template <class Action>
bool CProfileDlg::WithEntry(Action&& action) const
{
    std::shared_lock list(theApp.m_ProfileList.m_Lock);
    const int32_t count = theApp.m_ProfileList.Count();
    for (int32_t i = 0; i < count; ++i)
        if (PROFILEENTRY* entry = theApp.m_ProfileList.At(i); entry && entry->Window == this) {
            action(*entry);
            return true;
        }
    return false;
}

void CProfileDlg::InitControls()
{
    m_Timer.start();
    WithEntry([this](PROFILEENTRY& entry) {
        std::lock_guard lock(entry.Lock);
        // No depth yields a full scale of 0, so clearing it makes FollowDataBits set the axis
        // anew, unless a drag is under way.
        m_FullScale = 0;
        FollowDataBits(entry.DataBits);
    });
    const int32_t* switches[] = {&m_Switches.Luminance, &m_Switches.Red, &m_Switches.Green, &m_Switches.Blue,
                                 &m_Switches.WhiteBack};
    for (size_t i = 0; i < m_Boxes.size(); ++i)
        m_Boxes[i]->setChecked(*switches[i] != 0);
    RecordAnchors();
}

void CProfileDlg::FollowDataBits(int32_t dataBits)
{
    // Samples of another depth (another picture, or the first samples of a
    // line drawn before any were taken) bring the axis of their full scale.
    const int32_t fullScale = int32_t(1) << std::clamp(dataBits, 1, 16);
    // 8 bits give a full scale of 256 and 12 bits 4096; the clamp limits it to between 2 and
    // 65536. An unchanged depth leaves m_Upper as the user dragged it. During a drag the new scale
    // is not recorded either, so the first call after the drag still notices it.
    if (fullScale != m_FullScale && !m_Dragging)
        m_FullScale = m_Upper = fullScale;
}

QRect CProfileDlg::GraphRect() const
{
    // The bottom 50 pixels are kept for the controls. A dialog lower than that gives a height of
    // 0, which DrawGraph treats as nothing to draw.
    return QRect(0, 0, width(), std::max(0, height() - kBottomMargin));
}

void CProfileDlg::RecordAnchors()
{
    for (ANCHOR& anchor : m_Anchors) {
        anchor.X = anchor.Control->x();
        // Measured from the control's top to the dialog's bottom: y = 460 in a height of 500 gives
        // 40, and resizing to 600 puts the control at 560. It must run after the controls are
        // placed.
        anchor.FromBottom = height() - anchor.Control->y();
    }
}

void CProfileDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    for (const ANCHOR& anchor : m_Anchors)
        anchor.Control->move(anchor.X, height() - anchor.FromBottom);
}

void CProfileDlg::OnCurveSwitch()
{
    m_Switches.Luminance = m_Boxes[0]->isChecked();
    m_Switches.Red = m_Boxes[1]->isChecked();
    m_Switches.Green = m_Boxes[2]->isChecked();
    m_Switches.Blue = m_Boxes[3]->isChecked();
    m_Switches.WhiteBack = m_Boxes[4]->isChecked();
    update();
}

void CProfileDlg::OnPause()
{
    // Frozen is read and written through load and store, so the switch is made without taking
    // entry.Lock.
    WithEntry([](PROFILEENTRY& entry) { entry.Frozen.store(entry.Frozen.load() ? 0 : 1); });
}

void CProfileDlg::paintEvent(QPaintEvent*)
{
    DrawGraph();
    if (!m_GraphImage.isNull()) {
        QPainter painter(this);
        painter.drawImage(GraphRect().topLeft(), m_GraphImage);
    }
}

void CProfileDlg::DrawGraph()
{
    const QRect area = GraphRect();
    if (area.isEmpty())
        return;
    // The image is reallocated only when the graph's size changes; otherwise each paint draws over
    // the previous one.
    if (m_GraphImage.size() != area.size())
        m_GraphImage = QImage(area.size(), QImage::Format_RGB32);
    const bool drawn = WithEntry([&](PROFILEENTRY& entry) {
        // The lock is held until the drawing is done, as the samples are read in place and not
        // copied first.
        std::lock_guard lock(entry.Lock);
        FollowDataBits(entry.DataBits);
        DrawProfileGraph(m_GraphImage, entry.Samples, m_Upper, m_Switches, m_StripLit, font());
    });
    // With no entry in the list an empty graph is drawn, so an old curve does not remain in the
    // image.
    if (!drawn)
        DrawProfileGraph(m_GraphImage, {}, m_Upper, m_Switches, m_StripLit, font());
}

// ---- the value-axis drag ------------------------------------------------------------------

bool CProfileDlg::OverStrip(QPoint point) const
{
    return ProfileAxisStrip(GraphRect()).contains(point);
}

void CProfileDlg::UpdateStripCursor(QPoint point)
{
    const bool over = OverStrip(point);
    if (over)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
    // Repaints only when the pointer enters or leaves the strip, not on every mouse move.
    if (over != m_StripLit) {
        m_StripLit = over;
        update();
    }
}

void CProfileDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        // done does not pass through the accept and reject overrides, so the entry has to be
        // flagged here.
        MarkClosed();
        done(1);
        return;
    }
    if (event->button() == Qt::LeftButton && OverStrip(point)) {
        m_Dragging = true;
        // The grab position and the upper value at the press stay fixed during the drag. Each move
        // is worked out from them and not from the previous move, so rounding does not add up.
        m_GrabOffset = point - GraphRect().topLeft();
        m_GrabUpper = m_Upper;
    }
    UpdateStripCursor(point);
}

void CProfileDlg::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_Dragging) {
        m_Upper = ProfileDragUpper(GraphRect(), m_GrabOffset.y(), m_Lower, m_GrabUpper, point.y(), m_FullScale);
        // Leaving the strip ends the drag, but only after this last position has been applied.
        if (!OverStrip(point))
            m_Dragging = false;
        update();
    }
    UpdateStripCursor(point);
}

void CProfileDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_Dragging = false;
    UpdateStripCursor(event->position().toPoint());
}

void CProfileDlg::leaveEvent(QEvent* event)
{
    QDialog::leaveEvent(event);
    // Move events stop once the pointer is outside the dialog, so the highlight is cleared here.
    if (m_StripLit) {
        m_StripLit = false;
        update();
    }
}

void CProfileDlg::OnTimer()
{
    // Ends a drag whose pointer has left the dialog even when no mouse event reports it; the timer
    // checks every 50 ms.
    if (m_Dragging && !rect().contains(mapFromGlobal(QCursor::pos())))
        m_Dragging = false;
}

// ---- closing ------------------------------------------------------------------------------

void CProfileDlg::MarkClosed()
{
    // Only flags the entry; it neither removes it from the list nor deletes the dialog. Calling it
    // twice does no harm.
    m_Timer.stop();
    WithEntry([](PROFILEENTRY& entry) { entry.Closed = 1; });
}

void CProfileDlg::accept()
{
    MarkClosed();
    QDialog::accept();
}

void CProfileDlg::reject()
{
    MarkClosed();
    QDialog::reject();
}

void CProfileDlg::keyPressEvent(QKeyEvent* event)
{
    // The Enter key of the number pad carries KeypadModifier, so that is allowed as well. Enter
    // with Ctrl, Shift or Alt goes to QDialog.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            accept();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void CProfileDlg::closeEvent(QCloseEvent* event)
{
    hide();
    MarkClosed();
    // The dialog has already hidden itself; ignoring the event keeps Qt from carrying out the
    // close, along with any deletion tied to it.
    event->ignore();
}

// ---- saving -------------------------------------------------------------------------------

void CProfileDlg::OnSaveCsv()
{
    char16_t path[260] = {};
    const std::u16string proposed = std::u16string(theApp.m_DocumentsFolder) + SecondName();
    // Copies at most 259 characters into the zero-filled buffer of 260, so the proposed path stays
    // terminated even when it is cut.
    std::copy_n(proposed.data(), std::min<size_t>(proposed.size(), 259), path);
    const std::u16string title = theApp.LoadText(IDS_FILE_SAVE_TITLE).toStdU16String();
    const std::u16string filter = CFileUtil::FilterFromText(theApp.LoadText(IDS_CSV_FILTER).toStdU16String());
    CFileUtil files;
    if (!files.FileDialog(this, path, title.c_str(), filter.c_str(), 0, u"csv"))
        return;
    std::string text;
    // The text is built under the locks, but the file is written after they are released, so a
    // slow disk does not hold up other users of the samples.
    WithEntry([&](PROFILEENTRY& entry) {
        std::lock_guard lock(entry.Lock);
        text = ProfileCsvText(entry.Samples, m_Switches);
    });
    if (!WriteFileAtomic(ToUtf8(path), text))
        MessageBoxW(this, theApp.LoadText(IDS_FILE_NOT_SAVED), QString(), MB_OK | MB_ICONERROR);
}

void CProfileDlg::OnSaveImage()
{
    // Saves the graph as last painted, with the axis and curves then shown, even if newer samples
    // have arrived since.
    SavePictureWithDialog(this, m_GraphImage, nullptr);
}
