// The thumbnail strip on the off-screen platform: geometry and scroll ranges,
// selection by click, Ctrl and Shift, the messages to the main window, the
// visible-row marks, following the folder, and delete to the trash.
#include "app/FileList.h"
#include "app/ZurazuzApp.h"
#include "imaging/ImageFile.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "tests/support/DoubleClick.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TestPaths.h"
#include "tests/view/ThumbnailTestSupport.h"
#include "view/ThumbnailDlg.h"
#include "view/ThumbnailLayout.h"

#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace zmtest;

namespace {

constexpr int kGenerousMs = 20000;

class ThumbnailStripTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareStripApp(m_Folder, &m_Main, {10, 100, 0, 1});
    }
    void TearDown() override
    {
        m_Strip.reset();
        ReleaseStripApp();
        if (m_English)
            theApp.m_EnglishResource = m_EnglishBefore;
    }
    // Language 1 reads the English resource module, as the program does.
    ::testing::AssertionResult LoadEnglish()
    {
        m_English = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
        if (!m_English)
            return ::testing::AssertionFailure() << "no English resource module";
        m_EnglishBefore = theApp.m_EnglishResource;
        theApp.m_EnglishResource = m_English.get();
        return ::testing::AssertionSuccess();
    }

    void MakeFiles(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(WriteImageFile(m_Folder, "f" + std::to_string(10 + i) + ".png", 32, 24,
                                       0x203040u + 0x101010u * uint32_t(i % 8)));
    }
    // With notify false, the strip's folder is followed as one the system
    // does not notify (a network folder).
    CThumbnailDlg& OpenStrip(int width = 637, int height = 140, bool notify = true)
    {
        m_Strip = std::make_unique<CThumbnailDlg>();
        m_Strip->FolderFollow().UseNotification(notify);
        m_Strip->resize(width, height);
        m_Strip->Create(nullptr);
        m_Strip->show();
        EXPECT_TRUE(WaitListShown(*m_Strip));
        return *m_Strip;
    }
    int32_t Count() const
    {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        return theApp.m_FileList.GetCount();
    }
    std::vector<int32_t> Selected() const
    {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        std::vector<int32_t> selected;
        for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
            if (theApp.m_FileList.GetAt(i)->m_Selected)
                selected.push_back(i);
        return selected;
    }
    bool AllBuilt() const
    {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
            if (!theApp.m_FileList.GetAt(i)->m_Done)
                return false;
        return true;
    }
    // The centre of cell k of the visible row.
    POINT CellCentre(int k) const
    {
        const RECT cell = StripCellRect(m_Strip->ClientRect(), k, 140, 105, 96);
        return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    }
    void Click(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const POINT p = CellCentre(k);
        QTest::mouseClick(m_Strip.get(), Qt::LeftButton, modifiers, QPoint(p.x, p.y));
    }
    // The colour at the centre of cell k, as the strip paints it.
    QColor CellColour(CThumbnailDlg& strip, int k) const
    {
        strip.repaint();
        const QImage grab = strip.grab().toImage();
        const POINT p = CellCentre(k);
        return grab.pixelColor(p.x, p.y);
    }
    static bool Near(const QColor& a, const QColor& b)
    {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6
               && std::abs(a.blue() - b.blue()) <= 6;
    }
    // A grey of its own for picture i.
    static uint32_t Shade(int i) { return uint32_t(40 + 5 * i) * 0x010101u; }
    WPARAM LastPanelFlag() const
    {
        const auto sent = m_Main.Of(WM_ENABLE_PANEL_ITEM);
        return sent.empty() ? WPARAM(-1) : WPARAM(sent.back().lParam);
    }

    CTempFolder m_Folder;
    CMessageRecorder m_Main;
    std::unique_ptr<CThumbnailDlg> m_Strip;
    std::unique_ptr<CResourceModule> m_English;
    const CResourceModule* m_EnglishBefore = nullptr;
};

}  // namespace

TEST(ThumbnailLayout, ColumnsCellsAndScrollRanges)
{
    EXPECT_EQ(StripColumns(637, 140, 96), 4);
    EXPECT_EQ(StripColumns(36, 140, 96), 0);
    const RECT cell = StripCellRect({0, 0, 637, 140}, 2, 140, 105, 96);
    EXPECT_EQ(cell.left, 328);
    EXPECT_EQ(cell.top, 12);
    EXPECT_EQ(cell.right - cell.left, 140);
    EXPECT_EQ(cell.bottom - cell.top, 105);
    EXPECT_EQ(StripCellAt({0, 0, 637, 140}, {330, 20}, 4, 140, 105, 96), 2);
    EXPECT_EQ(StripCellAt({0, 0, 637, 140}, {325, 20}, 4, 140, 105, 96), -1);  // in the gap
    // At 144 DPI the strip's own distances grow, the box is given.
    EXPECT_EQ(StripCellRect({0, 0, 900, 200}, 1, 210, 158, 144).left, 48 + 222);
    const struct {
        int count;
        bool show;
        int max;
    } ranges[] = {{10, true, 2}, {5, true, 1}, {4, false, 0}, {0, false, 0}};
    for (const auto& r : ranges) {
        const STRIPSCROLL range = StripScrollRange(r.count, 4);
        EXPECT_EQ(range.Show, r.show) << r.count;
        EXPECT_EQ(range.Max, r.max) << r.count;
    }
    EXPECT_FALSE(StripScrollRange(10, 0).Show);
}

TEST_F(ThumbnailStripTest, ShowsTheFolderWithButtonsAndBar)
{
    MakeFiles(10);
    CThumbnailDlg& strip = OpenStrip(637 + 20);
    EXPECT_EQ(Count(), 10);
    for (int id : {1001, 1002, 1003, 1004}) {
        auto* button = strip.findChild<QToolButton*>(QString::number(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->geometry(), QRect(0, 22 * (id - 1001), 24, 22));
    }
    EXPECT_EQ(strip.WorkerState(), 2);
    // The bar takes its width off the client area.
    EXPECT_TRUE(strip.ScrollBar()->isVisible());
    EXPECT_EQ(strip.ClientRect().right, 657 - strip.ScrollBar()->width());
    EXPECT_EQ(strip.Columns(), StripColumns(strip.ClientRect().right, 140, 96));
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs));
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "ThumbNail"));
}

TEST_F(ThumbnailStripTest, ClicksSelectAndTellThePanel)
{
    MakeFiles(4);
    CThumbnailDlg& strip = OpenStrip();
    ASSERT_EQ(strip.Columns(), 4);
    EXPECT_FALSE(strip.ScrollBar()->isVisible());

    Click(3);
    EXPECT_EQ(Selected(), std::vector<int32_t>({3}));
    EXPECT_EQ(LastPanelFlag(), 0u);
    EXPECT_EQ(m_Main.Of(WM_ENABLE_PANEL_ITEM).back().wParam, 12u);
    Click(1, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int32_t>({1, 3}));
    EXPECT_EQ(LastPanelFlag(), 1u);
    Click(3, Qt::ControlModifier);
    EXPECT_EQ(Selected(), std::vector<int32_t>({1}));
    EXPECT_EQ(LastPanelFlag(), 0u);

    // Shift from the last click, both ways.
    Click(3);
    Click(0, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), std::vector<int32_t>({0, 1, 2, 3}));
    Click(1);
    Click(2, Qt::ShiftModifier);
    EXPECT_EQ(Selected(), std::vector<int32_t>({1, 2}));
    EXPECT_EQ(theApp.m_Show.Index, 2);

    // Outside every cell: nothing changes, the panel still hears.
    const size_t sent = m_Main.Of(WM_ENABLE_PANEL_ITEM).size();
    QTest::mouseClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(30, 130));
    EXPECT_EQ(Selected(), std::vector<int32_t>({1, 2}));
    EXPECT_EQ(m_Main.Of(WM_ENABLE_PANEL_ITEM).size(), sent + 1);
    EXPECT_EQ(LastPanelFlag(), 1u);
}

TEST_F(ThumbnailStripTest, DoubleClickOpensAndHintsFollowTheMouse)
{
    MakeFiles(2);
    CThumbnailDlg& strip = OpenStrip();
    const POINT p = CellCentre(1);
    zmtest::DoubleClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
    const auto opened = m_Main.Of(WM_OPEN_IMAGE_FILE);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].text, FolderPath(m_Folder) + u"f11.png");

    m_Main.Clear();
    strip.UpdateHint(CellCentre(0));
    strip.UpdateHint({600, 130});
    strip.UpdateHint(CellCentre(3));  // a cell without a file
    const auto hints = m_Main.Of(WM_SET_STATUS_TEXT);
    ASSERT_EQ(hints.size(), 3u);
    EXPECT_EQ(hints[0].text, u"左クリック : 画像選択　ダブルクリック : 画像読み込み");
    EXPECT_EQ(hints[1].text, u"ここにサムネイルが表示されます");
    EXPECT_EQ(hints[2].text, u"ここにサムネイルが表示されます");
    EXPECT_EQ(hints[0].wParam, 0u);

    m_Main.Clear();
    auto* refresh = strip.findChild<QToolButton*>("1004");
    QTest::mouseMove(refresh, QPoint(5, 5));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(refresh, &move);
    ASSERT_FALSE(m_Main.Of(WM_SET_STATUS_TEXT).empty());
    EXPECT_EQ(m_Main.Of(WM_SET_STATUS_TEXT).back().text, u"左クリック : サムネイルを作り直します");
}

// The selection stays on the picture shown: a double click moves it to the
// file only when the file opened; one that did not open leaves the
// selection and the anchor as they were before the double click, also with
// the modifiers of a range.
TEST_F(ThumbnailStripTest, ADoubleClickOnAFileThatDoesNotOpenLeavesTheSelection)
{
    MakeFiles(4);
    CThumbnailDlg& strip = OpenStrip();
    Click(0);
    Click(1, Qt::ShiftModifier);
    ASSERT_EQ(Selected(), std::vector<int32_t>({0, 1}));
    ASSERT_EQ(theApp.m_Show.Index, 1);
    m_Main.m_OpenAnswer = 0;
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        const POINT p = CellCentre(3);
        zmtest::DoubleClick(&strip, Qt::LeftButton, modifiers, QPoint(p.x, p.y));
        EXPECT_EQ(m_Main.Of(WM_OPEN_IMAGE_FILE).back().text, FolderPath(m_Folder) + u"f13.png");
        EXPECT_EQ(Selected(), std::vector<int32_t>({0, 1}));
        EXPECT_EQ(theApp.m_Show.Index, 1);
        EXPECT_EQ(LastPanelFlag(), 1u);
    }
    m_Main.m_OpenAnswer = 1;
    const POINT p = CellCentre(2);
    zmtest::DoubleClick(&strip, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
    EXPECT_EQ(Selected(), std::vector<int32_t>({2}));
    EXPECT_EQ(theApp.m_Show.Index, 2);
    EXPECT_EQ(LastPanelFlag(), 0u);
}

TEST_F(ThumbnailStripTest, SelectItemScrollsAndWheelMovesARow)
{
    MakeFiles(10);
    CThumbnailDlg& strip = OpenStrip(637 + 20);
    ASSERT_EQ(strip.Columns(), 4);
    ASSERT_EQ(strip.ScrollBar()->maximum(), 2);
    strip.SelectItem(9);
    EXPECT_EQ(strip.Row(), 2);
    EXPECT_EQ(Selected(), std::vector<int32_t>({9}));
    EXPECT_EQ(strip.HitItem(CellCentre(1)), 9);

    QWheelEvent up(QPointF(100, 50), strip.mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&strip, &up);
    EXPECT_EQ(strip.Row(), 1);
    QWheelEvent down(QPointF(100, 50), strip.mapToGlobal(QPointF(100, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&strip, &down);
    QCoreApplication::sendEvent(&strip, &down);
    QCoreApplication::sendEvent(&strip, &down);
    EXPECT_EQ(strip.Row(), 2);  // held at the last row
}

TEST_F(ThumbnailStripTest, VisibleOnlyMarksTheShownRow)
{
    MakeFiles(10);
    theApp.m_ThumbNail.TNShow = 1;
    CThumbnailDlg& strip = OpenStrip(637 + 20);
    auto visible = [&] {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        std::vector<int32_t> marked;
        for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
            if (theApp.m_FileList.GetAt(i)->m_Visible)
                marked.push_back(i);
        return marked;
    };
    EXPECT_EQ(visible(), std::vector<int32_t>({0, 1, 2, 3}));
    strip.ScrollBar()->setValue(1);
    EXPECT_EQ(visible(), std::vector<int32_t>({4, 5, 6, 7}));
    auto done = [&](int32_t i) {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        return theApp.m_FileList.GetAt(i)->m_Done;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return done(4) && done(7); }, kGenerousMs));
    EXPECT_EQ(done(9), 0);
}

TEST_F(ThumbnailStripTest, FollowsFilesAddedRemovedAndReplaced)
{
    MakeFiles(3);
    CThumbnailDlg& strip = OpenStrip();
    ASSERT_EQ(Count(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs));
    ASSERT_TRUE(WriteImageFile(m_Folder, "f00.png", 32, 24, 0x00FF00));
    std::filesystem::remove(m_Folder / "f11.png");
    // Replaced by a red picture, written in place.
    const CDibImage red = SolidImage(32, 24, 0x0000FF);
    ASSERT_TRUE(SaveImageFile(FromUtf8(m_Folder / "f12.png").c_str(), &red, 90, 10, 1));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
            const CFileList& list = theApp.m_FileList;
            return list.GetCount() == 3 && list.GetAt(0)->m_Path == FolderPath(m_Folder) + u"f00.png"
                   && list.GetAt(2)->m_Path == FolderPath(m_Folder) + u"f12.png" && list.GetAt(2)->m_Done
                   && list.GetAt(2)->HasThumbnail();
        },
        kGenerousMs));
    // What the strip shows in the third cell: the red picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return CellColour(strip, 2) == QColor(255, 0, 0); }, kGenerousMs))
        << CellColour(strip, 2).name().toStdString();
    EXPECT_EQ(strip.FolderFollow().FullLooks(), 0) << "the changes came by notification";

    std::filesystem::remove(m_Folder / "f00.png");
    std::filesystem::remove(m_Folder / "f10.png");
    std::filesystem::remove(m_Folder / "f12.png");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == 0; }, kGenerousMs));
    EXPECT_FALSE(strip.ScrollBar()->isVisible());
}

// A picture added, one removed and one replaced in a folder of 10,000 show
// in the strip while its thumbnails are still being made (the pause after
// each holds that work for well over the wait), by change notification.
TEST_F(ThumbnailStripTest, ChangesInALargeFolderShowWhileThumbnailsAreMade)
{
    ASSERT_TRUE(MakeLinkedFiles(m_Folder, 10000));
    CThumbnailDlg& strip = OpenStrip(637 + 20);
    ASSERT_EQ(strip.Columns(), 4);
    ASSERT_EQ(Count(), 10000);
    const QColor grey(0x40, 0x40, 0x40);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Near(CellColour(strip, 0), grey); }, kGenerousMs));

    ASSERT_TRUE(WriteImageFile(m_Folder, "a_new.png", 16, 12, 0x00FF00));
    std::filesystem::remove(m_Folder / Numbered(5000));
    ASSERT_TRUE(WriteImageFile(m_Folder, "replacement.png", 16, 12, 0x0000FF));
    std::filesystem::rename(m_Folder / "replacement.png", m_Folder / Numbered(0));
    const auto path = [&](int32_t i) {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        const FILEENTRY* entry = theApp.m_FileList.GetAt(i);
        return entry ? entry->m_Path : std::u16string();
    };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return Count() == 10000 && path(0) == FolderPath(m_Folder) + u"a_new.png"
                   && Near(CellColour(strip, 0), QColor(0, 255, 0)) && Near(CellColour(strip, 1), QColor(255, 0, 0));
        },
        kGenerousMs))
        << "shown first: " << ToUtf8(FileNameOf(path(0))) << " in " << CellColour(strip, 0).name().toStdString()
        << ", then " << ToUtf8(FileNameOf(path(1))) << " in " << CellColour(strip, 1).name().toStdString();
    EXPECT_EQ(path(5001), FolderPath(m_Folder) + FromUtf8(Numbered(5001)));
    EXPECT_FALSE(AllBuilt()) << "the thumbnails were all made before the changes showed";
    EXPECT_EQ(strip.FolderFollow().FullLooks(), 0) << "the changes came by notification";
}

// Done when: without notification, a picture removed while thumbnails are
// still being made (here for many seconds) leaves the strip within
// FolderTime and the paced look, not once they are all made.
TEST_F(ThumbnailStripTest, WithoutNotificationARemovedPictureLeavesWhileThumbnailsAreMade)
{
    MakeFiles(40);
    theApp.m_ThumbNail.TNTime = 300;
    CThumbnailDlg& strip = OpenStrip(637 + 20, 140, false);
    ASSERT_FALSE(strip.FolderFollow().IsNotified());
    ASSERT_EQ(Count(), 40);
    std::filesystem::remove(m_Folder / "f45.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count() == 39; }, kGenerousMs)) << "the removed picture stays";
    EXPECT_FALSE(AllBuilt()) << "the removal showed only once the thumbnails were all made";
    EXPECT_GE(strip.FolderFollow().FullLooks(), 1);
}

// A folder that is not there is said so where the cells would be, in
// either language, and the strip fills as soon as it comes.
TEST_F(ThumbnailStripTest, AMissingFolderIsSaidAndTheStripFillsWhenItComes)
{
    const struct {
        int language;
        QString word;
    } cases[] = {{0, QStringLiteral("フォルダが見つかりません")}, {1, QStringLiteral("The folder cannot be found")}};
    ASSERT_TRUE(LoadEnglish());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        theApp.m_Language = c.language;
        const std::string name = "later" + std::to_string(c.language);
        const std::string path = m_Folder / name;
        CopyText(theApp.m_CurDir[0], FromUtf8(path + "/"));
        CThumbnailDlg& strip = OpenStrip();
        // Pixels of the first cell's place unlike the strip's background.
        const auto marked = [&] {
            strip.repaint();
            const QImage grab = strip.grab().toImage();
            const RECT cell = StripCellRect(strip.ClientRect(), 0, 140, 105, 96);
            const QRgb background = grab.pixel(2, grab.height() - 2);
            int count = 0;
            for (int y = cell.top; y < cell.bottom; ++y)
                for (int x = cell.left; x < cell.right; ++x)
                    count += grab.pixel(x, y) != background;
            return count;
        };
        const QString word = strip.FolderWord();
        EXPECT_TRUE(word.startsWith(c.word)) << word.toStdString();
        EXPECT_TRUE(word.contains(QString::fromStdString(path))) << word.toStdString();
        EXPECT_GT(marked(), 40) << "nothing drawn where the cells would be";
        EXPECT_EQ(Count(), 0);

        std::filesystem::create_directory(path);
        ASSERT_TRUE(WriteImageFile(m_Folder, name + "/a.png", 32, 24, 0x203040));
        ASSERT_TRUE(WriteImageFile(m_Folder, name + "/b.png", 32, 24, 0x203040));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == 2 && strip.FolderWord().isEmpty(); }, kGenerousMs));
        m_Strip.reset();
    }
}

// Thumbnails read from the cache come one after the other: the pause
// between thumbnails (here far longer than any wait) paces only the making
// of new ones.
TEST_F(ThumbnailStripTest, CachedThumbnailsShowWithoutThePause)
{
    MakeFiles(12);
    {
        CFileList list;
        list.m_ThumbWidth = 140;
        list.m_ThumbHeight = 105;
        list.OpenCache(FolderPath(m_Folder) + u"ThumbNail");
        list.ScanFolder(FolderPath(m_Folder));
        while (list.BuildNextThumbnail(false)) {
        }
    }
    theApp.m_ThumbNail.TNTime = 1000000;
    OpenStrip();
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs))
        << "a thumbnail read from the cache was followed by the pause";
}

// The strip scrolled to its end shows the thumbnails there, read again from
// the cache, while those it left are dropped.
TEST_F(ThumbnailStripTest, ScrolledThumbnailsAreReadAgainAndOthersDropped)
{
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(WriteImageFile(m_Folder, "g" + std::to_string(100 + i) + ".png", 32, 24, Shade(i)));
    theApp.m_FileList.SetHeldAround(4);
    CThumbnailDlg& strip = OpenStrip(637 + 20);
    ASSERT_EQ(strip.Columns(), 4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs));
    EXPECT_LE(theApp.m_FileList.HeldThumbnails(), 4 + 2 * 4);
    strip.SelectItem(39);
    ASSERT_EQ(strip.Row(), 9);
    for (int k = 0; k < 4; ++k) {
        const QColor expected(QRgb(Shade(36 + k) & 0xFF) * 0x010101u);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Near(CellColour(strip, k), expected); }, kGenerousMs))
            << k << ": " << CellColour(strip, k).name().toStdString();
    }
    EXPECT_LE(theApp.m_FileList.HeldThumbnails(), 4 + 2 * 4);
}

// A worker that sleeps long after each thumbnail made still turns to the
// row scrolled to, before the rows in between.
TEST_F(ThumbnailStripTest, TheRowScrolledToComesFirst)
{
    MakeFiles(40);
    theApp.m_ThumbNail.TNTime = 1000000;
    theApp.m_ThumbNail.FolderTime = 1000000;
    CThumbnailDlg& strip = OpenStrip(637 + 20);
    ASSERT_EQ(strip.Columns(), 4);
    strip.SelectItem(38);
    auto done = [&](int32_t i) {
        std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
        return theApp.m_FileList.GetAt(i)->m_Done != 0;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return done(36); }, kGenerousMs)) << "the row scrolled to";
    for (int32_t i = 16; i < 24; ++i)
        EXPECT_FALSE(done(i)) << i << ", between the first row and the one scrolled to";
}

TEST_F(ThumbnailStripTest, FolderChangeAndRefresh)
{
    MakeFiles(2);
    CThumbnailDlg& strip = OpenStrip();
    CTempFolder other;
    ASSERT_TRUE(WriteImageFile(other, "x.png", 32, 24, 0));
    theApp.m_Show.Index = 5;
    strip.ChangeFolder(FromUtf8(other.Path()));  // no trailing '/'
    ASSERT_TRUE(WaitListShown(strip));
    EXPECT_EQ(std::u16string(TextView(theApp.m_CurDir[0])), FolderPath(other));
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(theApp.m_Show.Index, 0);
    EXPECT_EQ(strip.WorkerState(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(other / "ThumbNail"); }, kGenerousMs));

    // Refresh deletes our cache and builds it again; a foreign file stays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs));
    strip.OnRefresh();
    ASSERT_TRUE(WaitListShown(strip));
    EXPECT_EQ(Count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs));
    WriteFileBytes(other / "ThumbNail", "somebody else's");
    strip.OnRefresh();
    ASSERT_TRUE(WaitListShown(strip));
    EXPECT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs));
    EXPECT_EQ(ReadFileBytes(other / "ThumbNail"), "somebody else's");
    m_Strip.reset();  // before its folder goes
}

// Refresh opens the folder anew beside the window and keeps the row shown.
TEST_F(ThumbnailStripTest, RefreshKeepsTheRowShown)
{
    MakeFiles(20);
    CThumbnailDlg& strip = OpenStrip();
    ASSERT_GE(strip.ScrollBar()->maximum(), 2);
    strip.ScrollBar()->setValue(2);
    strip.OnRefresh();
    ASSERT_TRUE(WaitListShown(strip));
    EXPECT_EQ(Count(), 20);
    EXPECT_EQ(strip.Row(), 2);
}

TEST_F(ThumbnailStripTest, SlideShowButtonStartsAndStops)
{
    CThumbnailDlg& strip = OpenStrip();
    strip.OnSlideShow();  // nothing to show
    EXPECT_TRUE(m_Main.Of(WM_SLIDESHOW_START).empty());
    MakeFiles(1);
    strip.OnRefresh();
    ASSERT_TRUE(WaitListShown(strip));
    strip.OnSlideShow();
    EXPECT_EQ(m_Main.Of(WM_SLIDESHOW_START).size(), 1u);
    EXPECT_EQ(theApp.m_Show.Direction, 1);
    strip.OnSlideShow();
    EXPECT_EQ(m_Main.Of(WM_SLIDESHOW_STOP).size(), 1u);
    EXPECT_EQ(theApp.m_Show.Direction, 0);
}

// A home whose data folder does not exist yet, three files in the strip and
// the given ones selected.
class ThumbnailTrashTest : public ThumbnailStripTest {
protected:
    CThumbnailDlg& OpenWithSelection(std::initializer_list<int> selected)
    {
        MakeFiles(3);
        CThumbnailDlg& strip = OpenStrip();
        for (int k : selected)
            Click(k, Qt::ControlModifier);
        return strip;
    }
    std::string Trashed(const std::string& name) const { return m_Home / ("data/Trash/files/" + name); }
    std::string TrashInfo(const std::string& name) const
    {
        return m_Home / ("data/Trash/info/" + name + ".trashinfo");
    }

    CTempFolder m_Home;
    CScopedEnv m_HomeEnv{"HOME", m_Home.Path()};
    CScopedEnv m_DataEnv{"XDG_DATA_HOME", m_Home / "data"};
    CMessageBoxRecorder m_Boxes;
};

TEST_F(ThumbnailTrashTest, DeleteMovesTheSelectedFilesToTheTrash)
{
    CThumbnailDlg& strip = OpenWithSelection({0, 2});
    strip.OnDelete();
    EXPECT_EQ(m_Boxes.Count(), 0u);
    for (const char* name : {"f10.png", "f12.png"}) {
        EXPECT_FALSE(std::filesystem::exists(m_Folder / name)) << name;
        EXPECT_TRUE(std::filesystem::exists(Trashed(name))) << name;
        EXPECT_TRUE(std::filesystem::exists(TrashInfo(name))) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "f11.png"));
    // The data home did not exist: nothing went to the working folder.
    EXPECT_FALSE(std::filesystem::exists("files/f10.png"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Count() == 1; }, kGenerousMs));
}

TEST_F(ThumbnailTrashTest, FilesThatCannotBeTrashedStayAndAreCounted)
{
    CThumbnailDlg& strip = OpenWithSelection({0, 1, 2});
    // Two of the three are gone before the delete.
    std::filesystem::remove(m_Folder / "f10.png");
    std::filesystem::remove(m_Folder / "f11.png");
    strip.OnDelete();
    ASSERT_EQ(m_Boxes.Count(), 1u);
    EXPECT_EQ(m_Boxes.Calls()[0].text, QStringLiteral("2 個のファイルをごみ箱へ移動できませんでした"));
    EXPECT_TRUE(std::filesystem::exists(Trashed("f12.png")));
}

namespace {

// The strokes that tell two cells' texts apart, in one half of the cells:
// how many of their pixels differ by at least 100 of 255 grey levels
// between the two grabs. The pictures being alike, only the texts drawn
// over them differ, and there the difference is that between a stroke and
// its surround.
int StrongStrokes(const QImage& grab, const QRect& first, const QRect& second, bool upper)
{
    const auto grey = [&](int x, int y) { return qGray(grab.pixel(x, y)); };
    const int top = upper ? 0 : first.height() / 2;
    const int bottom = upper ? first.height() / 2 : first.height();
    int strong = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < first.width(); ++x)
            strong += std::abs(grey(first.left() + x, first.top() + y) - grey(second.left() + x, second.top() + y)) >= 100;
    return strong;
}

// A picture of two greys in squares of five pixels, as pictures with holes
// are shown.
CDibImage CheckeredImage(int width, int height)
{
    CDibImage image;
    image.CreateMemory(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = image.Row(y);
        for (int x = 0; x < width; ++x, p += 3)
            p[0] = p[1] = p[2] = ((x / 5 + y / 5) % 2) ? 0xFF : 0xC8;
    }
    return image;
}

}  // namespace

// The names (bottom) and numbers (top left) of two cells that show the
// same picture differ only in one digit: on a white and on a checkered
// picture, those digits stand out from what surrounds them.
TEST_F(ThumbnailStripTest, NamesAndNumbersStandOutOnLightAndCheckeredPictures)
{
    const struct {
        const char* what;
        CDibImage picture;
    } cases[] = {{"white", SolidImage(140, 105, 0xFFFFFF)}, {"checkered", CheckeredImage(140, 105)}};
    for (const auto& c : cases) {
        CTempFolder folder;
        for (const char* name : {"a1.png", "a2.png"})
            ASSERT_TRUE(SaveImageFile(FromUtf8(folder / name).c_str(), &c.picture, 90, 10, 1)) << c.what;
        CopyText(theApp.m_CurDir[0], FolderPath(folder));
        CThumbnailDlg& strip = OpenStrip();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Count() == 2 && AllBuilt(); }, kGenerousMs)) << c.what;
        strip.update();
        const QImage grab = strip.grab().toImage();
        const RECT a = StripCellRect(strip.ClientRect(), 0, 140, 105, 96);
        const RECT b = StripCellRect(strip.ClientRect(), 1, 140, 105, 96);
        const QRect first(a.left, a.top, a.right - a.left, a.bottom - a.top);
        const QRect second(b.left, b.top, b.right - b.left, b.bottom - b.top);
        EXPECT_GE(StrongStrokes(grab, first, second, true), 8) << c.what << ": the numbers 0 and 1";
        EXPECT_GE(StrongStrokes(grab, first, second, false), 8) << c.what << ": the names a1.png and a2.png";
        m_Strip.reset();
    }
}

// A name wider than its cell wraps within the cell, onto a band of two
// lines, and leaves the gap to the next cell as it was.
TEST_F(ThumbnailStripTest, ALongNameWrapsWithinItsCell)
{
    for (const char* name : {"a_rather_long_file_name_2026.png", "b.png"})
        ASSERT_TRUE(WriteImageFile(m_Folder, name, 140, 105, 0xFFFFFF));
    CThumbnailDlg& strip = OpenStrip();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Count() == 2 && AllBuilt(); }, kGenerousMs));
    strip.update();
    const QImage grab = strip.grab().toImage();
    const RECT a = StripCellRect(strip.ClientRect(), 0, 140, 105, 96);
    const RECT b = StripCellRect(strip.ClientRect(), 1, 140, 105, 96);
    // The rows of a cell's lower half that are mostly dark: its name's band.
    const auto bandRows = [&](const RECT& cell) {
        int rows = 0;
        for (int y = (cell.top + cell.bottom) / 2; y < cell.bottom; ++y) {
            int dark = 0;
            for (int x = cell.left; x < cell.right; ++x)
                dark += qGray(grab.pixel(x, y)) < 160;
            rows += 2 * dark > cell.right - cell.left;
        }
        return rows;
    };
    EXPECT_GE(bandRows(b), 8) << "the short name's band";
    EXPECT_GE(bandRows(a), 2 * bandRows(b)) << "the long name on two lines";
    // The gap between the cells, below the shade of their borders: as above
    // the cells.
    const QRgb background = grab.pixel(a.right + 5, 2);
    for (int y = (a.top + a.bottom) / 2; y < a.bottom; ++y)
        for (int x = a.right + 3; x < b.left - 3; ++x)
            ASSERT_EQ(grab.pixel(x, y), background) << "the gap at " << x << "," << y;
}

// Not a check: with ZM_STRIP_GRAB_DIR set, the strip of a fixture folder is
// written there as strip_ja.png and strip_en.png for a person to look at.
TEST_F(ThumbnailStripTest, GrabForViewing)
{
    const QByteArray out = qgetenv("ZM_STRIP_GRAB_DIR");
    if (out.isEmpty())
        ZM_SKIP(OnRequest) << "set ZM_STRIP_GRAB_DIR to grab the strip";
    ASSERT_TRUE(WriteImageFile(m_Folder, "横長.jpg", 1600, 900, 0x2080E0));
    ASSERT_TRUE(WriteImageFile(m_Folder, "portrait.png", 300, 600, 0x30C050));
    ASSERT_TRUE(WriteImageFile(m_Folder, "measured.bmp", 640, 480, 0x804020));
    AppendMeasurementTrailer(m_Folder / "measured.bmp");
    ASSERT_TRUE(WriteImageFile(m_Folder, "a_rather_long_file_name_2026.tif", 640, 480, 0x606060));
    MakeFiles(6);
    ASSERT_TRUE(LoadEnglish());
    for (int language : {0, 1}) {
        theApp.m_Language = language;
        CThumbnailDlg& strip = OpenStrip(800, 130);
        EXPECT_TRUE(QTest::qWaitFor([&] { return AllBuilt(); }, kGenerousMs));
        Click(1);
        Click(3, Qt::ControlModifier);
        QTest::qWait(50);
        const QString name = QString::fromUtf8(out) + (language ? "/strip_en.png" : "/strip_ja.png");
        EXPECT_TRUE(strip.grab().save(name));
        strip.SelectItem(strip.Columns() * 2 - 1);
        QTest::qWait(50);
        EXPECT_TRUE(strip.grab().save(QString(name).replace(".png", "_row1.png")));
        // A folder that is not there.
        CopyText(theApp.m_CurDir[0], FolderPath(m_Folder) + u"gone/");
        CThumbnailDlg& missing = OpenStrip(800, 130);
        QTest::qWait(50);
        EXPECT_TRUE(missing.grab().save(QString(name).replace(".png", "_missing.png")));
        CopyText(theApp.m_CurDir[0], FolderPath(m_Folder));
    }
}
