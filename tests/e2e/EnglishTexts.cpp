#include "tests/e2e/EnglishTexts.h"

#include <QRegularExpression>

#include <algorithm>
#include <set>

namespace zmtest {

namespace {

// Words in Latin letters that the Japanese program shows as they are.
struct ALLOWEDWORDS {
    QStringList words;
    const char* why;
};
const ALLOWEDWORDS kAllowedWords[] = {
    {{"ZorMeasure"}, "the program's name"},
    {{"OK"}, "the button Japanese programs, and Qt's Japanese translation, name so"},
    {{"X", "Y", "x"}, "the names of the axes, and the sign of a size (\"640 x 480\")"},
    {{"B", "G", "R"}, "the colour channels' letters of the gain rows (\"B ゲイン\")"},
    {{"ON", "OFF"}, "the states of a switch, written so in the Japanese labels (\"ﾒﾆｭｰ ON\", \"オートホワイトバランスON／OFF\")"},
    {{"um", "mm", "cm", "m", "pixel", "Pixel", "s", "ms", "ns", "fps", "C"}, "units, the same in both languages"},
    {{"KiB", "MiB", "GiB"}, "the units of file sizes Qt writes for the Japanese locale"},
    {{"BMP", "JPEG", "TIFF", "PNG", "CSV", "MP4", "H", "AVI", "RAW", "Bmp", "Jpg", "Tiff", "Png", "Csv"},
     "the names of file formats"},
    {{"Windows"}, "the name of the system in the names of file types (\"Windows BMP 画像\")"},
    {{"Cam1", "Cam2"}, "the camera pane's names of the cameras, the same in both languages"},
    {{"HTML"}, "the colour notation Qt's Japanese colour dialog names so"},
    {{"NTSC", "PAL", "M", "SECAM", "BT601", "x1", "x4"}, "the names of video standards, samplings and gains"},
    {{"AWB"}, "the white-balance buttons of the Bayer panels, given in English only"},
};

// Marks within a text that are no words: left out before its words are read.
struct ALLOWEDMARK {
    const char* pattern;  // a regular expression over a part of the text
    const char* why;
};
const ALLOWEDMARK kAllowedMarks[] = {
    {"\\(&[A-Za-z0-9]\\)", "the access key of a label, after it in brackets as Japanese programs write it (\"保存(&S)\")"},
    {"\\t((Ctrl|Shift|Alt|Meta)\\+)*[A-Za-z0-9]+$", "the shortcut after a menu item, in the keys' names (\"元に戻す(&U)\\tCtrl+Z\")"},
    {"\\(\\*\\.[A-Za-z0-9]+\\)", "the pattern of a file type's names (\"CSVファイル(*.csv)\")"},
    {"https?://[^\\s]+", "the maker's web address"},
};

// Whole texts the Japanese program shows in English.
struct ALLOWEDTEXT {
    const char* pattern;  // a regular expression over the whole text
    const char* why;
};
const ALLOWEDTEXT kAllowedTexts[] = {
    {"ZorMeasure for ZELT/REDE Version [0-9.]*( \\[Peltier\\](ON|OFF))?",
     "the program's caption, given in English only (the main window, the About box, boxes that take the caption), "
     "with a cooled head's cooler"},
    {"Copyright \\(C\\) Zorvik Co\\., Ltd\\. All rights reserved\\.",
     "the About box's notice, one fixed line in both languages"},
    {"No\\.", "the number column of the result and counter lists, headed so in both languages"},
    {"N/A", "the first row of the camera kinds, no camera, named so in both languages"},
    {"Default", "the name of the calibration the program makes when none is kept"},
    {"#[0-9a-f]{6}", "a colour's value in the colour dialog"},
    {"AaBbYyZz", "the letters the font dialog shows a font with"},
    {"Device ?[0-9]+", "the devices of a camera model, named so in both languages"},
    {"Config File\\(\\*\\.dat\\)", "the type of a camera's configuration file, given in English only"},
    {"(USB[23]\\.0|DirectShow) - .*|DirectShow Device", "the names of the camera models and of the cameras found"},
    {"((Reading )?Fpga (Firmware info|Firmware Version|Version)|Cypress Version|MAX10 Version|Lattice Firmware info|SN: )"
     "(.|\\n)*",
     "the firmware information of a camera, given in English only"},
};

// Places whose texts are names the user or the system gave: a window and
// a place within it, as regular expressions over the key.
struct ALLOWEDPLACE {
    const char* pattern;
    const char* why;
};
const ALLOWEDPLACE kAllowedPlaces[] = {
    {"QFileDialog[^|]*\\| (splitter/sidebar:cell|.*/(treeView:cell[0-9]+,0|listView:cell)|lookInCombo:)",
     "the names of the folders and files that Qt's file dialogs list"},
    {"\\| QFontDialog/(QFontListView:|QLineEdit$)", "the names of the installed fonts in the font dialog"},
    {"\\| CCameraSetDlg(S)?\\(11[45]\\) \\| 4513:entry", "the names of a camera's devices"},
    {"\\| (CCameraSetDlg(S)?\\(11[45]\\) \\| (QGroupBox/)?4501:entry|QDialog \\| formats:cell)",
     "the capture formats of a camera: sizes and the names of pixel formats"},
    {"\\| 10032/(QGroupBox$|1103[89]:entry|11040:entry)",
     "the ROIC panel's title and the entries of its gain, sensitivity and skimming lists, given in English only"},
    {"\\| CImageSetDlgCnv\\(136\\) \\| .*/117[2-8]$",
     "the converter box's video standards and samplings, given in English only"},
    {"\\| 10011/11014:entry", "the gain-mode panel's modes, given in English only (the panel tells them by their texts)"},
    {"\\| 10015/11018$", "the exposure-set panel's button, given in English only"},
    {"\\| CMultiFocusDlg\\(124\\) \\| 108[89]$", "the multi-focus window's Start and Save, given in English only"},
};

// A file name or path: kept as the user or the system named it.
bool IsFileName(const QString& word)
{
    static const QRegularExpression file(QStringLiteral("^(/.*|[^/]*\\.[A-Za-z0-9]{1,4})$"));
    return file.match(word).hasMatch();
}

// The words in Latin letters of text, file names and paths left out.
QStringList LatinWords(const QString& text)
{
    static const QRegularExpression latin(QStringLiteral("[A-Za-z][A-Za-z0-9]*"));
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList words;
    for (const QString& part : text.split(spaces, Qt::SkipEmptyParts)) {
        if (IsFileName(part))
            continue;
        for (auto match = latin.globalMatch(part); match.hasNext();)
            words << match.next().captured();
    }
    return words;
}

bool IsAllowedWord(const QString& word)
{
    for (const ALLOWEDWORDS& allowed : kAllowedWords)
        if (allowed.words.contains(word))
            return true;
    return false;
}

// The patterns of a table, each put into form ("%1" for the pattern as it
// stands).
template <class ENTRY, size_t N>
std::vector<QRegularExpression> Compiled(const ENTRY (&table)[N], const char* form)
{
    std::vector<QRegularExpression> patterns;
    for (const ENTRY& entry : table)
        patterns.emplace_back(QString::fromLatin1(form).arg(QLatin1String(entry.pattern)));
    return patterns;
}

bool AnyMatches(const std::vector<QRegularExpression>& patterns, const QString& text)
{
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const QRegularExpression& pattern) { return pattern.match(text).hasMatch(); });
}

// The text without its marks and without the ampersands of access keys.
QString WithoutMarks(const QString& text)
{
    static const std::vector<QRegularExpression> marks = Compiled(kAllowedMarks, "%1");
    QString plain = text;
    for (const QRegularExpression& mark : marks)
        plain.remove(mark);
    return plain.remove(u'&');
}

}  // namespace

QStringList EnglishWords(const QString& key, const QString& text)
{
    static const std::vector<QRegularExpression> places = Compiled(kAllowedPlaces, "%1");
    static const std::vector<QRegularExpression> texts = Compiled(kAllowedTexts, "^(?:%1)$");
    if (AnyMatches(places, key) || AnyMatches(texts, QString(text).remove(u'&')))
        return {};
    QStringList english;
    for (const QString& word : LatinWords(WithoutMarks(text)))
        if (!IsAllowedWord(word))
            english << word;
    return english;
}

std::vector<std::string> EnglishTexts(const WINDOWREADING& japanese, const WINDOWREADING& english)
{
    // What the English program shows anywhere: its texts in the places of
    // the Japanese ones, and Qt's English texts wherever they showed.
    std::set<QString> englishTexts;
    for (const auto& [key, text] : english)
        englishTexts.insert(text);
    std::vector<std::string> found;
    for (const auto& [key, text] : japanese) {
        const QStringList words = EnglishWords(key, text);
        if (words.isEmpty())
            continue;
        const QString why = englishTexts.count(text) ? QStringLiteral("the English program's text")
                                                     : QStringLiteral("English: ") + words.join(u' ');
        found.push_back((key + QStringLiteral(": ") + text + QStringLiteral("  [") + why + u']').toStdString());
    }
    return found;
}

}  // namespace zmtest
