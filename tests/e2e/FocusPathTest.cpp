// A focus series: the strip shows the folder's shots (its cache made, then
// used again at the next start), three are checked, the all-in-focus image
// is composed behind the wait dialog and saved, and the slide show steps
// through the folder and asks before it wraps around.
#include "tests/e2e/E2eApp.h"
#include "tests/e2e/E2eNavigator.h"

#include "dialogs/ControlItems.h"
#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/support/DoubleClick.h"
#include "tests/support/FileDialogAnswer.h"
#include "view/ThumbnailLayout.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace zmtest;

constexpr int kFocusPathWidth = 240;
constexpr int kFocusPathHeight = 180;
constexpr int kBands = 3;
constexpr int kShots = 4;
constexpr int kCell = 4;  // checker squares of the sharp band

// Shot k is sharp (a black and white checker) in band k mod 3 and an even
// grey elsewhere, as a focus series of a stepped object would be.
void WriteFocusShot(const std::string& path, int k)
{
    QImage shot(kFocusPathWidth, kFocusPathHeight, QImage::Format_RGB888);
    const int band = k % kBands;
    for (int y = 0; y < kFocusPathHeight; ++y) {
        for (int x = 0; x < kFocusPathWidth; ++x) {
            const bool sharp = y * kBands / kFocusPathHeight == band;
            const int v = sharp ? (((x / kCell) + (y / kCell)) % 2 ? 255 : 0) : 128;
            shot.setPixel(x, y, qRgb(v, v, v));
        }
    }
    ASSERT_TRUE(shot.save(QString::fromStdString(path)));
}

// A picture row inside the checker squares of band's middle.
int BandRow(int band)
{
    return band * kFocusPathHeight / kBands + kFocusPathHeight / (2 * kBands) / kCell * kCell + 1;
}

// Sample of picture row y (from the top) at x of a 24-bit image.
int GreyAt(const CDibImage& image, int x, int y)
{
    return image.PictureRow(y)[x * 3 + 1];
}

bool ThumbnailsDone()
{
    std::lock_guard lock(theApp.m_FileList.m_Lock);
    if (theApp.m_FileList.GetCount() != kShots)
        return false;
    for (int32_t i = 0; i < kShots; ++i)
        if (!theApp.m_FileList.GetAt(i)->m_Done)
            return false;
    return true;
}

// What the wrap question showed on the screen before it was answered.
struct WRAPBOXSEEN {
    bool answered = false;
    QString title;
    QString text;
    int width = 0;
};

// The width a box needs to hold title whole in its bar: the title in bold
// and room for the bar's buttons.
int TitleWithButtonsWidth(const QString& title)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    return metrics.horizontalAdvance(title) + 3 * metrics.height();
}

class FocusPath : public ::testing::TestWithParam<E2eLanguage> {
protected:
    FocusPath() : m_App("focus", GetParam()) {}

    // The middle of thumbnail k in the strip.
    static QPoint CellMiddle(CMainDlg& main, int k)
    {
        const RECT cell = StripCellRect(main.m_ThumbnailDlg.ClientRect(), k, theApp.m_FileList.m_ThumbWidth,
                                        theApp.m_FileList.m_ThumbHeight, theApp.m_DpiX);
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    }

    void ClickCell(CMainDlg& main, int k, Qt::KeyboardModifiers modifiers)
    {
        QTest::mouseClick(&main.m_ThumbnailDlg, Qt::LeftButton, modifiers, CellMiddle(main, k));
    }

    void OpenCell(CMainDlg& main, int k)
    {
        zmtest::DoubleClick(&main.m_ThumbnailDlg, Qt::LeftButton, Qt::NoModifier, CellMiddle(main, k));
    }

    static QToolButton* SlideShowButton(CMainDlg& main)
    {
        return main.m_ThumbnailDlg.findChild<QToolButton*>("1002");
    }

    // The next box, once it shows: what it shows is kept in seen, the screen
    // shot with it open, then Yes clicked (a window of another kind closes).
    void AnswerWrapYes(WRAPBOXSEEN& seen)
    {
        CE2eApp::AnswerNextModal([this, &seen](QWidget* shown) {
            auto* box = qobject_cast<QMessageBox*>(shown);
            QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
            if (!yes) {
                shown->close();
                return;
            }
            EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
            seen = {true, box->windowTitle(), box->text(), box->width()};
            m_App.Shot("askwrap");
            yes->click();
        });
    }

    CE2eApp m_App;
};

TEST_P(FocusPath, ComposeSaveAndShow)
{
    const std::string series = m_App.Work() / "series";
    QDir().mkpath(QString::fromStdString(series));
    for (int k = 0; k < kShots; ++k)
        WriteFocusShot(series + "/shot" + std::to_string(k) + ".bmp", k);
    const std::string results = m_App.Work() / "results";
    QDir().mkpath(QString::fromStdString(results));
    const std::string composed = results + "/allfocus.png";
    const QString cache = QString::fromStdString(series + "/ThumbNail");
    // A quick show; the software-settings dialog that sets its interval is
    // built later, so the settings file says it.
    m_App.WriteSetting(u"Option", u"Show.Timer", "40");
    QDateTime cacheWritten;

    m_App.Run([&](CMainDlg& main) {
        // The folder chosen with the strip's folder button.
        FILEDIALOGSEEN folderSeen;
        AnswerFileDialogWhenShown(QString::fromStdString(series), &folderSeen);
        QTest::mouseClick(main.m_ThumbnailDlg.findChild<QToolButton*>("1001"), Qt::LeftButton);
        EXPECT_TRUE(folderSeen.shown);
        ASSERT_TRUE(QTest::qWaitFor(ThumbnailsDone, 10000));
        m_App.Shot("strip");

        // Three shots checked: a click, then Ctrl-clicks.
        ClickCell(main, 0, Qt::NoModifier);
        ClickCell(main, 1, Qt::ControlModifier);
        ClickCell(main, 2, Qt::ControlModifier);
        {
            std::lock_guard lock(theApp.m_FileList.m_Lock);
            for (int32_t i = 0; i < kShots; ++i)
                EXPECT_EQ(theApp.m_FileList.GetAt(i)->m_Selected, i < 3 ? 1 : 0) << i;
        }
        m_App.Shot("checked");

        // The panel's multi-focus item composes them.
        m_App.ClickItem(ITEM_MULTIFOCUS);
        const CImageDlg& window = main.m_ImageDlg[0];
        const CDibImage still = window.m_Still.Copy();
        ASSERT_FALSE(still.IsEmpty());
        ASSERT_EQ(still.m_Width, kFocusPathWidth);
        ASSERT_EQ(still.m_Height, kFocusPathHeight);
        EXPECT_EQ(still.m_BitCount, 24);
        // Shown as a still image at 100 %: the picture is the image's size.
        const RECT picture = main.m_ImageDlg[0].GetPictureRect();
        EXPECT_EQ(picture.right - picture.left, kFocusPathWidth);
        EXPECT_EQ(picture.bottom - picture.top, kFocusPathHeight);
        // Every band is as sharp as its sharpest shot: checker squares stay
        // near black or white, not the grey of the blurred shots.
        for (int band = 0; band < kBands; ++band) {
            for (const int x : {kCell * 10 + 1, kCell * 11 + 1})
                EXPECT_GT(std::abs(GreyAt(still, x, BandRow(band)) - 128), 80) << band << " " << x;
        // and the window shows it.
        const QImage shown = main.m_ImageDlg[0].PictureControl()->grab().toImage();
        for (int band = 0; band < kBands; ++band) {
            for (const int x : {kCell * 10 + 1, kCell * 11 + 1})
                EXPECT_GT(std::abs(qGray(shown.pixel(x, BandRow(band))) - 128), 80) << band << " " << x;
        }
        }
        // The navigator shows the composed picture.
        EXPECT_TRUE(NavigatorShowsPicture(main, main.m_ImageDlg[0]));
        m_App.Shot("composed");

        FILEDIALOGSEEN seen;
        AnswerFileDialogWhenShown(QString::fromStdString(composed), &seen);
        m_App.ClickItem(4);
        EXPECT_TRUE(seen.shown);
        CDibImage saved;
        EXPECT_TRUE(LoadImageFile(FromUtf8(composed).c_str(), &saved, 8, 0));
        EXPECT_EQ(saved.m_Width, kFocusPathWidth);

        // The slide show runs to the end of the folder and asks whether to
        // go on from the first, in a box titled with the program's caption
        // and wide enough to show it whole; yes goes on, and the button
        // stops it.
        QToolButton* slides = SlideShowButton(main);
        ASSERT_NE(slides, nullptr);
        WRAPBOXSEEN wrapBox;
        {
            const CMessageBoxRecorder::COnScreen onScreen(m_App.Boxes());
            AnswerWrapYes(wrapBox);
            QTest::mouseClick(slides, Qt::LeftButton);
            EXPECT_NE(theApp.m_Show.Direction, 0);
            m_App.Shot("slideshow");
            ASSERT_TRUE(QTest::qWaitFor([&] { return wrapBox.answered; }, 10000)) << "no wrap question showed";
        }
        EXPECT_EQ(wrapBox.text, CE2eApp::Text(3060));
        const QString caption = QString::fromStdU16String(std::u16string(TextView(theApp.m_Caption)));
        EXPECT_TRUE(caption.startsWith("ZorMeasure for ZELT/REDE Version ")) << caption.toStdString();
        EXPECT_EQ(wrapBox.title, caption);
        EXPECT_GE(wrapBox.width, TitleWithButtonsWidth(caption)) << caption.toStdString();
        EXPECT_EQ(m_App.Boxes().Count(), 0u);
        ASSERT_TRUE(QTest::qWaitFor([] { return theApp.m_Show.Index == 1; }, 5000));
        m_App.Shot("wrapped");
        QTest::mouseClick(slides, Qt::LeftButton);
        EXPECT_EQ(theApp.m_Show.Direction, 0);

        // A double click on a thumbnail opens its file: the window and the
        // navigator show it.
        OpenCell(main, kShots - 1);
        EXPECT_EQ(main.m_ImageDlg[0].m_Still.Copy().m_Width, kFocusPathWidth);
        EXPECT_TRUE(NavigatorShowsPicture(main, main.m_ImageDlg[0]));
        m_App.Shot("opened");
    });
    ASSERT_TRUE(QFileInfo::exists(cache));
    cacheWritten = QFileInfo(cache).lastModified();

    // The next start takes the thumbnails from the cache.
    m_App.Run([&](CMainDlg&) {
        ASSERT_TRUE(QTest::qWaitFor(ThumbnailsDone, 10000));
        m_App.Shot("cached");
    });
    EXPECT_EQ(QFileInfo(cache).lastModified(), cacheWritten);
}

INSTANTIATE_TEST_SUITE_P(Languages, FocusPath,
                         ::testing::Values(E2eLanguage::Japanese, E2eLanguage::English),
                         [](const auto& info) {
                             return std::string(info.param == E2eLanguage::English ? "English" : "Japanese");
                         });

}  // namespace
