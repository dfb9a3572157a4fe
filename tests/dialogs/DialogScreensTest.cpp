// Each popup in Japanese and in English shows its texts whole. With
// ZM_DIALOG_SHOTS set, pictures of them go to that folder, for looking at
// the layouts.
#include "dialogs/AngleSelectDlg.h"
#include "dialogs/CounterSetDlg.h"
#include "dialogs/ImageSetDlgCnv.h"
#include "dialogs/AreaSelectDlg.h"
#include "dialogs/LengthSelectDlg.h"
#include "dialogs/LineSelectDlg.h"
#include "dialogs/LineSetDlg.h"
#include "dialogs/ScaleSetDlg.h"
#include "dialogs/TargetSetDlg.h"
#include "dialogs/TextDlg.h"
#include "platform/ResourceModule.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include "tests/support/TestPaths.h"

namespace {

struct NAMEDDIALOG {
    const char* name;
    std::unique_ptr<QWidget> dialog;
};

std::vector<NAMEDDIALOG> MakeDialogs()
{
    std::vector<NAMEDDIALOG> dialogs;
    dialogs.push_back({"length", std::make_unique<CLengthSelectDlg>()});
    dialogs.push_back({"area", std::make_unique<CAreaSelectDlg>()});
    dialogs.push_back({"angle", std::make_unique<CAngleSelectDlg>()});
    dialogs.push_back({"draw", std::make_unique<CLineSelectDlg>()});
    dialogs.push_back({"zoom", std::make_unique<CScaleSetDlg>()});
    dialogs.push_back({"grid", std::make_unique<CLineSetDlg>()});
    dialogs.push_back({"circle", std::make_unique<CTargetSetDlg>()});
    dialogs.push_back({"counter", std::make_unique<CCounterSetDlg>()});
    dialogs.push_back({"imagecnv", std::make_unique<CImageSetDlgCnv>()});
    auto text = std::make_unique<CTextDlg>();
    text->m_Edit->setPlainText(QString::fromUtf8("寸法 12.5 mm\nline two"));
    dialogs.push_back({"text", std::move(text)});
    return dialogs;
}

class DialogScreensTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        m_English = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
        theApp.m_EnglishResource = m_English.get();
    }
    void TearDown() override { theApp.m_EnglishResource = nullptr; }

    CDialogTestEnvironment m_Env;
    std::unique_ptr<CResourceModule> m_English;
};

TEST_P(DialogScreensTest, TextsFitAndPicturesAreWritten)
{
    theApp.m_Language = GetParam();
    ASSERT_NE(theApp.m_EnglishResource, nullptr);
    const QString folder = qEnvironmentVariable("ZM_DIALOG_SHOTS");
    for (NAMEDDIALOG& d : MakeDialogs()) {
        d.dialog->show();
        // Every label and button shows its whole text.
        for (const QLabel* label : d.dialog->findChildren<QLabel*>()) {
            if (label->isVisible()) {
                EXPECT_GE(label->width(), label->sizeHint().width()) << d.name << " " << label->text().toStdString();
            }
        }
        for (const QCheckBox* box : d.dialog->findChildren<QCheckBox*>()) {
            EXPECT_GE(box->width(), box->sizeHint().width()) << d.name << " " << box->text().toStdString();
        }
        for (const QPushButton* button : d.dialog->findChildren<QPushButton*>()) {
            const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
            EXPECT_GE(button->width(), textWidth + 8) << d.name << " " << button->text().toStdString();
        }
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            const QString file = QStringLiteral("%1/%2_%3.png").arg(folder, d.name, GetParam() ? "en" : "ja");
            EXPECT_TRUE(d.dialog->grab().save(file)) << file.toStdString();
        }
        d.dialog->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogScreensTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? std::string("English") : std::string("Japanese"); });

}  // namespace
