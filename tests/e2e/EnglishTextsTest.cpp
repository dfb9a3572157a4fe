// The window check's judgement of single texts of the Japanese program: an
// English word within a Japanese text is English, as a whole English text
// is; names, units, file names, access keys and shortcuts are not.
#include "tests/e2e/EnglishTexts.h"

#include <gtest/gtest.h>

namespace {

using namespace zmtest;

struct TEXTCASE {
    const char* key;
    const char* text;
    const char* english;  // the words that make it English, "" for none
};

const char kLabel[] = "options | COptionSetDlg(108) | 110/QGroupBox/2230";

const TEXTCASE kTextCases[] = {
    // English within Japanese, and English alone.
    {kLabel, "連番でfile名を付ける", "file"},
    {kLabel, "Save", "Save"},
    {kLabel, "保存&Save", "Save"},
    {kLabel, "保存 (Image)", "Image"},
    {kLabel, "B ゲイン Gain", "Gain"},
    {kLabel, "ﾒﾆｭｰ ON/file", "file"},
    {kLabel, "接続 N/A", "N A"},
    {kLabel, "保存(&S) Ctrl+S", "Ctrl S"},
    {"x | QMessageBox | .:title", "Error", "Error"},
    {"x | CImageSetDlgInGaAs(10000) | .:title", "Dialog", "Dialog"},
    // Japanese with names, units, marks and file names.
    {kLabel, "連番でファイル名を付ける", ""},
    {kLabel, "保存(&S)", ""},
    {kLabel, "元に戻す(&U)\tCtrl+Z", ""},
    {kLabel, "CSVファイル(*.csv)", ""},
    {kLabel, "画像を保存できません: picture.gif", ""},
    {kLabel, "/home/user/Documents/", ""},
    {kLabel, "X = 0.5 [μｍ/pixel]", ""},
    {kLabel, "ｻﾑﾈｲﾙ OFF", ""},
    {kLabel, "320 x 240", ""},
    {kLabel, "N/A", ""},
    {kLabel, "https://www.zorvik.co.jp/", ""},
    // Places and whole texts given in English.
    {"x | QFontDialog | QFontDialog/QFontListView:cell4,0", "DejaVu Sans", ""},
    {"x | CMultiFocusDlg(124) | 1088", "Start", ""},
    {kLabel, "ZorMeasure for ZELT/REDE Version 1.0.0", ""},
};

TEST(EnglishTexts, AnEnglishWordMakesAJapaneseTextEnglishUnlessItIsANameOrAMark)
{
    for (const TEXTCASE& c : kTextCases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(EnglishWords(QString::fromUtf8(c.key), text).join(u' ').toStdString(), c.english)
            << c.key << ": " << c.text;
    }
}

TEST(EnglishTexts, EachEnglishTextIsToldWithItsWordsOrAsTheEnglishProgramsText)
{
    const WINDOWREADING japanese = {
        {QString::fromUtf8(kLabel), QString::fromUtf8("連番でfile名を付ける")},
        {QStringLiteral("a | QDialog | 1"), QStringLiteral("Cancel")},
        {QStringLiteral("a | QDialog | 2"), QString::fromUtf8("キャンセル")},
        {QStringLiteral("a | QDialog | 3"), QStringLiteral("OK")},
    };
    const WINDOWREADING english = {
        {QString::fromUtf8(kLabel), QStringLiteral("Number the file names")},
        {QStringLiteral("a | QDialog | 1"), QStringLiteral("Cancel")},
        {QStringLiteral("a | QDialog | 2"), QStringLiteral("Cancel")},
        {QStringLiteral("a | QDialog | 3"), QStringLiteral("OK")},
    };
    const std::vector<std::string> expected = {
        "a | QDialog | 1: Cancel  [the English program's text]",
        std::string(kLabel) + ": 連番でfile名を付ける  [English: file]",
    };
    EXPECT_EQ(EnglishTexts(japanese, english), expected);
}

}  // namespace
