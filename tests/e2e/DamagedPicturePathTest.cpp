// Pictures that cannot be opened among a folder's pictures, as a user meets
// them: a PNG of 0 bytes, a TIFF with a damaged header, a text named .jpg,
// a BMP that claims 60000 x 60000 pixels, and pictures of each type cut
// short at a third of their bytes, each double-clicked in the strip and
// dropped on the window. Each says so in a box naming the file and why, in
// the program's language, and the window keeps the picture it showed, with
// the strip's selection on it; the whole files the cut ones came from open.
// Once per language.
#include "tests/e2e/E2eApp.h"

#include "imaging/ImageFile.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/e2e/E2eInput.h"
#include "tests/support/DoubleClick.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/SpotFrames.h"
#include "view/ImageDlg.h"
#include "view/ThumbnailLayout.h"

#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace zmtest;

constexpr const char* kGood = "good.png";

// Why each damaged file does not open, as the box says it: Japanese, English.
const std::map<std::string, std::pair<QString, QString>>& Reasons()
{
    static const std::map<std::string, std::pair<QString, QString>> reasons = {
        {"empty.png", {QString::fromUtf16(u"ファイルが空です（0 バイト）。"), QString("The file is empty (0 bytes).")}},
        {"header.tif",
         {QString::fromUtf16(u"画像のデータが壊れているか、読めない形式です。"),
          "The picture's data are damaged or in a form that cannot be read."}},
        {"notes.jpg",
         {QString::fromUtf16(u"ファイルの中身が、拡張子の示す種類の画像ではありません。"),
          "The file's content is not a picture of the type its extension names."}},
        {"huge.bmp",
         {QString::fromUtf16(u"画像が大きすぎます（60000 × 60000 画素。開けるのは 268435456 画素までです）。"),
          "The picture is too large (60000 × 60000 pixels; at most 268435456 pixels open)."}},
    };
    return reasons;
}

// Why a file cut short does not open: Japanese, English.
const std::pair<QString, QString> kCutShort = {
    QString::fromUtf16(u"ファイルが途中で切れています。画像のデータが最後までありません。"),
    "The file is cut short: it ends before the picture's data do."};

class DamagedPicturePath : public ::testing::TestWithParam<E2eLanguage> {
protected:
    DamagedPicturePath() : m_App("damaged", GetParam()) {}

    CImageDlg& Window() const { return m_App.Main().m_ImageDlg[0]; }

    // The strip's index of a file, -1 when it does not list it.
    static int32_t IndexOf(const std::string& name)
    {
        std::lock_guard lock(theApp.m_FileList.m_Lock);
        for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
            if (ToUtf8(theApp.m_FileList.GetAt(i)->m_Path).ends_with("/" + name))
                return i;
        return -1;
    }
    static std::vector<int32_t> Selected()
    {
        std::lock_guard lock(theApp.m_FileList.m_Lock);
        std::vector<int32_t> selected;
        for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
            if (theApp.m_FileList.GetAt(i)->m_Selected)
                selected.push_back(i);
        return selected;
    }
    // The strip's row with the file scrolled to by the wheel, as a user
    // does, and its cell double-clicked.
    void OpenInStrip(const std::string& name)
    {
        CThumbnailDlg& strip = m_App.Main().m_ThumbnailDlg;
        const int32_t index = IndexOf(name);
        const int32_t row = index / strip.Columns();
        for (int turns = 0; strip.Row() != row && turns < 100; ++turns) {
            const QPointF at(100, 50);
            QWheelEvent wheel(at, strip.mapToGlobal(at), QPoint(), QPoint(0, strip.Row() < row ? -120 : 120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(&strip, &wheel);
        }
        ASSERT_EQ(strip.Row(), row) << name;
        const RECT cell = StripCellRect(strip.ClientRect(), index - row * strip.Columns(),
                                        theApp.m_FileList.m_ThumbWidth, theApp.m_FileList.m_ThumbHeight, theApp.m_DpiX);
        DoubleClick(&strip, Qt::LeftButton, Qt::NoModifier,
                    QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    }

    // The box about a file: its text names the file and the reason in the
    // program's language; in Japanese no word but the file's name is
    // written in Latin letters.
    void ExpectToldWhy(const std::string& name, const char* how)
    {
        const std::vector<MESSAGEBOXCALL> boxes = m_App.Boxes().Calls();
        ASSERT_EQ(boxes.size(), m_Boxes + 1) << name << " " << how << ": no box";
        m_Boxes = boxes.size();
        const QString path = QString::fromStdString(m_App.Work() / name);
        const auto& [japanese, english] = name.starts_with("cut-") ? kCutShort : Reasons().at(name);
        const QString expected = m_App.English() ? "The picture cannot be opened: " + path + "\n" + english
                                                 : QString::fromUtf16(u"画像を開けません: ") + path + "\n" + japanese;
        EXPECT_EQ(boxes.back().text.toStdString(), expected.toStdString()) << how;
        EXPECT_EQ(boxes.back().type, MB_OK | MB_ICONERROR) << how;
        if (!m_App.English()) {
            QString words = boxes.back().text;
            words.remove(path);
            EXPECT_FALSE(words.contains(QRegularExpression("[A-Za-z]"))) << words.toStdString();
        }
    }

    // The window shows the good picture as it did, and the strip selects it.
    void ExpectGoodStays(const CDibImage& still, const QImage& shown, const std::string& after)
    {
        const CDibImage now = Window().m_Still.Copy();
        EXPECT_TRUE(now.m_Width == still.m_Width && now.m_Height == still.m_Height && now.m_BitCount == still.m_BitCount &&
                    std::memcmp(now.m_pBits, still.m_pBits, still.ImageSize()) == 0)
            << "the picture changed after " << after;
        EXPECT_TRUE(QTest::qWaitFor([&] { return PictureOnScreen(Window()) == shown; }, 5000))
            << "the picture on the screen changed after " << after;
        EXPECT_EQ(Selected(), std::vector<int32_t>{IndexOf(kGood)}) << after;
        EXPECT_EQ(theApp.m_Show.Index, IndexOf(kGood)) << after;
        EXPECT_EQ(theApp.m_Camera[0].m_CaptureMode.load(), CAPTURE_STILL) << after;
    }

    mutable CE2eApp m_App;
    size_t m_Boxes = 0;
};

TEST_P(DamagedPicturePath, EachIsToldAndThePictureShownStays)
{
    {
        const CDibImage picture = MakeSpotFrame(24, 320, 240, {{40, 40, 60, 50}, {200, 120, 60, 60}});
        ASSERT_TRUE(SaveImageFile(WidePath(m_App.Work(), kGood).c_str(), &picture, 90, 8, 1));
    }
    WriteDamagedPictures(m_App.Work());
    const std::vector<CUTPICTURE> cut = WriteCutPictures(m_App.Work(), 640, 480);
    const int files = 1 + int(Reasons().size() + 2 * cut.size());
    m_App.Run([&](CMainDlg&) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard lock(theApp.m_FileList.m_Lock);
                return theApp.m_FileList.GetCount() == files && m_App.Main().m_ThumbnailDlg.ListShown();
            },
            10000));
        OpenInStrip(kGood);
        ASSERT_EQ(Window().m_Still.Copy().m_Width, 320);
        ASSERT_EQ(Selected(), std::vector<int32_t>{IndexOf(kGood)});
        m_App.Pump(50);
        const CDibImage still = Window().m_Still.Copy();
        const QImage shown = PictureOnScreen(Window());
        m_App.Shot("good");

        std::vector<std::string> names;
        for (const auto& reason : Reasons())
            names.push_back(reason.first);
        for (const CUTPICTURE& picture : cut)
            names.push_back(picture.Cut);
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            if (name == "huge.bmp" || name == "cut-photo.jpg") {
                // This one's box as the screen shows it.
                const CMessageBoxRecorder::COnScreen onScreen(m_App.Boxes());
                bool seen = false;
                CE2eApp::AnswerNextModal([&](QWidget* shown) {
                    auto* box = qobject_cast<QMessageBox*>(shown);
                    seen = box && QTest::qWaitForWindowExposed(box);
                    m_App.Shot(name == "huge.bmp" ? "told" : "told-cut");
                    shown->close();
                });
                OpenInStrip(name);
                EXPECT_TRUE(seen) << "no box showed";
                ExpectGoodStays(still, shown, name + " double-clicked with its box on the screen");
            }
            OpenInStrip(name);
            ExpectToldWhy(name, "double-clicked");
            ExpectGoodStays(still, shown, name + " double-clicked");
            m_App.DropFiles(Window(), {QString::fromStdString(m_App.Work() / name)});
            ExpectToldWhy(name, "dropped");
            ExpectGoodStays(still, shown, name + " dropped");
        }
        m_App.Shot("stays");
        for (const CUTPICTURE& picture : cut) {
            OpenInStrip(picture.Whole);
            EXPECT_EQ(Window().m_Still.Copy().m_Width, 640) << picture.Whole << " did not open";
            EXPECT_EQ(Selected(), std::vector<int32_t>{IndexOf(picture.Whole)}) << picture.Whole;
        }
        EXPECT_EQ(m_App.Boxes().Calls().size(), m_Boxes) << "a whole file gave a box";
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, DamagedPicturePath, ::testing::Values(E2eLanguage::Japanese, E2eLanguage::English),
                         [](const ::testing::TestParamInfo<E2eLanguage>& info) {
                             return info.param == E2eLanguage::English ? "English" : "Japanese";
                         });

}  // namespace
