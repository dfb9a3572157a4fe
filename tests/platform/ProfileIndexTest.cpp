// The read-only profile index answers every look-up as the profile file
// does: names without letter case (ASCII and beyond), the first matching
// section and key winning, blanks and one pair of quotes dropped, every
// encoding and line end the profile file reads.
#include "platform/ProfileIndex.h"

#include "platform/PrivateProfile.h"
#include "platform/WideText.h"
#include "tests/platform/ProfileRulesText.h"

#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string>
#include <vector>

namespace {

std::string Shown(std::u16string_view text)
{
    return QString::fromUtf16(text.data(), qsizetype(text.size())).toStdString();
}

// Every pair of the names asked, compared between the two readers.
void ExpectSameAnswers(const std::string& bytes, const std::vector<std::u16string>& sections,
                       const std::vector<std::u16string>& keys)
{
    CProfileFile file;
    file.Parse(bytes);
    CProfileIndex index;
    index.Parse(bytes);
    for (const std::u16string& section : sections) {
        for (const std::u16string& key : keys) {
            std::u16string expected = u"unset", found = u"unset";
            const bool has = file.Find(section, key, expected);
            EXPECT_EQ(index.Find(section, key, found), has) << Shown(section) << " / " << Shown(key);
            EXPECT_EQ(found, has ? expected : u"unset") << Shown(section) << " / " << Shown(key);
        }
    }
    std::vector<std::u16string> names;
    for (const std::u16string_view name : index.SectionNames())
        names.emplace_back(name);
    EXPECT_EQ(names, file.SectionNames());
}

TEST(ProfileIndex, AnswersAsTheProfileFileForEachEncodingAndLineEnd)
{
    // A key before any section, the rules, then names past ASCII and other line ends.
    const std::string utf8 = "Orphan=0\r\n" + std::string(kProfileRulesText) +
                             "[\xc3\x84rger]\n"           // Ärger, LF only
                             "\xc3\x9c" "ber=1\r"         // Über, CR only
                             "[\xce\xa3\xce\xb1]\n"       // Σα: σ and ς fold alike
                             "\xcf\x82=final\n"
                             "[]\nBare=root\n"
                             "[Last]\r\n"
                             "Tail=end\r";
    const std::vector<std::u16string> sections = {u"camera1", u"CAMERA1", u" Camera1 ", u"Camera", u"",
                                                  u"\u00e4RGER", u"\u00c4rger", u"\u03c3\u0391", u"\u03c2\u03b1",
                                                  u"LAST", u"other", u"Missing"};
    const std::vector<std::u16string> keys = {u"type", u"TYPE", u"Device", u"Quoted", u"Single", u"Half",
                                              u"Empty", u"NoEquals", u"Hidden", u";Hidden", u"Orphan",
                                              u"\u00fcBER", u"\u03a3", u"\u03c3", u"Bare", u"Tail", u"long", u"None"};
    ExpectSameAnswers(utf8, sections, keys);
    ExpectSameAnswers("\xEF\xBB\xBF" + utf8, sections, keys);

    // The same text as UTF-16 of either byte order, with its mark.
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    std::string little = "\xFF\xFE", big = "\xFE\xFF";
    for (const QChar c : text) {
        little += char(c.unicode() & 0xff), little += char(c.unicode() >> 8);
        big += char(c.unicode() >> 8), big += char(c.unicode() & 0xff);
    }
    ExpectSameAnswers(little, sections, keys);
    ExpectSameAnswers(big, sections, keys);
    // Bytes that are not UTF-8 read by the ANSI rule: 0x95 0x5c is one
    // Shift-JIS character whose second byte is a backslash.
    ExpectSameAnswers("[\x95\x5c]\r\nKey=\x95\x5c\r\n", {u"\u8868", u"\\"}, {u"key"});
}

// Files made at random from a few letters in both cases, blanks, quotes and
// line ends, and files of many lines naming the same few sections and keys
// in any case:
// the index agrees with the profile file on every name of up to two letters.
TEST(ProfileIndex, AnswersAsTheProfileFileOnFilesOfRepeatedNames)
{
    const std::vector<std::string> letters = {"a", "A", "b", "B", "\xc3\xa4", "\xc3\x84"};
    const std::vector<std::string> pieces = {"[", "]", "=", " ", "\"", "\r\n", "\n", "\r", ";"};
    std::vector<std::string> words = {""};
    for (const std::string& first : letters) {
        words.push_back(first);
        for (const std::string& second : letters)
            words.push_back(first + second);
    }
    std::vector<std::u16string> names;
    for (const std::string& word : words)
        names.push_back(FromUtf8(word));
    std::mt19937 random(87);
    const auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int file = 0; file < 300; ++file) {
        std::string soup;
        for (int i = 20 + int(random() % 200); i > 0; --i)
            soup += random() % 3 != 0 ? pick(letters) : pick(pieces);
        SCOPED_TRACE(soup);
        ExpectSameAnswers(soup, names, names);
    }
    for (int file = 0; file < 30; ++file) {
        std::string lines;
        const unsigned sectionEvery = file % 2 ? 3 : 60;  // sections of a few keys or of many
        for (int line = 0; line < 400; ++line) {
            const std::string name = (random() % 4 ? "" : " ") + pick(words);
            lines += random() % sectionEvery ? name + "=" + std::to_string(line) + "\n" : "[" + name + "]\n";
        }
        SCOPED_TRACE(lines);
        ExpectSameAnswers(lines, names, names);
    }
}

}  // namespace
