#include "platform/PrivateProfile.h"

#include "platform/WideText.h"
#include "tests/platform/ProfileRulesText.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include "tests/support/TestPaths.h"

namespace {

std::u16string Get(const CProfileFile& profile, const char16_t* section, const char16_t* key,
                   const char16_t* def = u"-", uint32_t size = 64)
{
    std::u16string buffer(size, u'\0');
    const uint32_t n = profile.GetString(section, key, def, buffer.data(), size);
    buffer.resize(n);
    return buffer;
}

CProfileFile Parsed(std::string_view text)
{
    CProfileFile profile;
    profile.Parse(text);
    return profile;
}

}  // namespace

TEST(PrivateProfile, IntegerReaderTable)
{
    const struct {
        const char16_t* text;
        uint32_t value;
    } cases[] = {
        {u"123", 123},          {u"-1", 0xFFFFFFFFu},  {u"  42abc", 42},   {u"+7", 7},
        {u"0x1A", 26},          {u"0X1A", 0},          {u"0b101", 5},      {u"0o17", 15},
        {u"abc", 0},            {u"", 0},              {u"4294967297", 1}, {u"70000", 70000},
        {u"-2147483648", 0x80000000u}, {u"\t9", 9},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileTextToInt(c.text), c.value) << ToUtf8(c.text);
}

TEST(PrivateProfile, DoubleReaderAndWriters)
{
    const struct {
        const char16_t* text;
        double value;
    } cases[] = {
        {u"0.300000", 0.3}, {u"  1.5xyz", 1.5}, {u"abc", 0.0},   {u"+2.5", 2.5}, {u"-0.001", -0.001},
        {u".5", 0.5},       {u"1,5", 1.0},      {u"", 0.0},      {u"1e-400", 0.0}, {u"12e2", 1200.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileTextToDouble(c.text), c.value) << ToUtf8(c.text);
    EXPECT_TRUE(std::isinf(ProfileTextToDouble(u"1e400")));

    EXPECT_EQ(ProfileDoubleText(0.3), u"0.300000");
    EXPECT_EQ(ProfileDoubleText(0.001), u"0.001000");
    EXPECT_EQ(ProfileDoubleText(-1.5), u"-1.500000");
    EXPECT_EQ(ProfileDoubleText(1e20), u"100000000000000000000.000000");
    EXPECT_EQ(ProfileIntText(-1), u"-1");
    EXPECT_EQ(ProfileIntText(16744448), u"16744448");
}

TEST(PrivateProfile, WindowsLookupRules)
{
    const CProfileFile profile = Parsed(kProfileRulesText);
    EXPECT_EQ(profile.GetInt(u"CAMERA1", u"TYPE", 0), 5u);          // any case, blanks dropped, first wins
    EXPECT_EQ(profile.GetInt(u"Camera1", u"Device", 7), 7u);        // the first matching section only
    EXPECT_EQ(profile.GetInt(u"Camera1", u"Empty", 8), 8u);         // empty value: the default
    EXPECT_EQ(profile.GetInt(u"Camera1", u"Hidden", 4), 4u);        // comments are no keys
    EXPECT_EQ(profile.GetInt(u"Missing", u"Type", -3), uint32_t(-3));
    EXPECT_EQ(Get(profile, u"Camera1", u"Quoted"), u"a b");
    EXPECT_EQ(Get(profile, u"Camera1", u"Single"), u"x");
    EXPECT_EQ(Get(profile, u"Camera1", u"Half"), u"\"a");
    EXPECT_EQ(Get(profile, u"Camera1", u"Empty"), u"");
    EXPECT_EQ(Get(profile, u"Camera1", u"NoEquals"), u"-");
    EXPECT_EQ(Get(profile, u"Other", u"Long", u"", 5), u"abcd");    // cut to the capacity
    EXPECT_EQ(Get(profile, u"Other", u"None", u"def  "), u"def");   // default without trailing blanks
    EXPECT_EQ(Get(profile, u"Other", u"None", nullptr), u"");
}

TEST(PrivateProfile, NamesMatchByCaseFoldingAndWrittenNamesHaveNoLineBreaks)
{
    CProfileFile profile = Parsed("[MaßÄ]\nGröße=1\nΣ=2\n[a b]\nk l=3\n");
    struct LOOKUP {
        const char16_t* section;
        const char16_t* key;
        uint32_t value;  // 0: missing
    };
    const LOOKUP lookups[] = {
        {u"MAß\u00e4", u"GR\u00d6\u00dfE", 1}, {u"maßä", u"\u03c3", 2}, {u"A B", u"K L", 3},
        {u"a\nb", u"k l", 0},  // a look-up takes a line break as it is
        {u"a b", u"k\nl", 0},  {u"Maß", u"Größe", 0},
    };
    for (const LOOKUP& l : lookups)
        EXPECT_EQ(profile.GetInt(l.section, l.key, 0), l.value) << ToUtf8(l.section) << " " << ToUtf8(l.key);

    // A written name's line breaks are blanks: the same section and key.
    profile.WriteString(u"A\nB", u"K\r\nL", u"4");
    profile.WriteString(u"A\rB", u"K\rl", u" 5 \n6 ");
    profile.WriteString(u"maßä", u"\u03c3", u"\"7\"");
    EXPECT_EQ(profile.Serialize(), "[MaßÄ]\nGröße=1\nΣ=\"7\"\n[a b]\nk l= 5  6 \nK  L=4\n");
    EXPECT_EQ(profile.GetInt(u"a b", u"k l", 0), 5u);
    EXPECT_EQ(Get(profile, u"a b", u"K  L"), u"4");
    EXPECT_EQ(Get(profile, u"A B", u"k L"), u"5  6");
    EXPECT_EQ(Get(profile, u"MAßÄ", u"\u03c3"), u"7");
    EXPECT_EQ(Get(profile, u"MASSÄ", u"\u03c3"), u"-");  // simple folding: ß is not "ss"
}

TEST(PrivateProfile, ReadsWindowsEncodings)
{
    CProfileFile utf16;
    ASSERT_TRUE(utf16.Load(TestDataDir() + "/settings_windows.ini"));
    EXPECT_EQ(utf16.GetInt(u"Camera1", u"Type", 0), 5u);
    EXPECT_EQ(Get(utf16, u"Scale", u"Scale.Name_0"), u"顕微鏡 10x");

    CProfileFile shiftJis;
    ASSERT_TRUE(shiftJis.Load(TestDataDir() + "/settings_shiftjis.ini"));
    EXPECT_EQ(Get(shiftJis, u"Scale", u"Scale.Name_0"), u"顕微鏡");

    const CProfileFile bomUtf8 = Parsed("\xEF\xBB\xBF[A]\nk=\xE6\x97\xA5\n");
    EXPECT_EQ(Get(bomUtf8, u"A", u"k"), u"日");
}

TEST(PrivateProfile, WritingKeepsEverythingElse)
{
    CProfileFile profile = Parsed(
        "; header comment\r\n"
        "[Camera1]\r\n"
        " Type = 5 \r\n"
        "Unknown=keep\r\n"
        "\r\n"
        "[Window]\r\n"
        "Window_Left=10\r\n");
    profile.WriteString(u"camera1", u"TYPE", u"7");
    profile.WriteString(u"Camera1", u"Device", u"1");
    profile.WriteString(u"New", u"Key", u"line1\nline2");
    EXPECT_EQ(profile.Serialize(),
              "; header comment\r\n"
              "[Camera1]\r\n"
              "Type=7\r\n"
              "Unknown=keep\r\n"
              "Device=1\r\n"
              "\r\n"
              "[Window]\r\n"
              "Window_Left=10\r\n"
              "[New]\r\n"
              "Key=line1 line2\r\n");

    profile.WriteString(u"Camera1", u"Unknown", nullptr);
    profile.WriteString(u"window", nullptr, nullptr);
    EXPECT_EQ(profile.Serialize(),
              "; header comment\r\n"
              "[Camera1]\r\n"
              "Type=7\r\n"
              "Device=1\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=line1 line2\r\n");
    EXPECT_EQ(profile.GetInt(u"Camera1", u"Device", 0), 1u);
    // A key read, written and read again: its name stays as written, its value without blanks.
    profile.WriteString(u"Camera1", u"type", u"  8 ");
    EXPECT_EQ(profile.GetInt(u"Camera1", u"TYPE", 0), 8u);
    EXPECT_EQ(Get(profile, u"Camera1", u"Type"), u"8");
    EXPECT_NE(profile.Serialize().find("Type=  8 \r\n"), std::string::npos);
}

// The lines read are parts of the text parsed: a copy keeps that text, and
// a copy or the original may be parsed again, written or go away without
// the other's lines changing.
TEST(PrivateProfile, CopiesKeepTheTextTheyWereReadFrom)
{
    const std::string text = "[Camera1]\nType=5\nName=first camera\n[Window]\nWindow_Left=10\n";
    auto original = std::make_unique<CProfileFile>(Parsed(text));
    CProfileFile copy = *original;
    CProfileFile assigned;
    assigned = copy;
    original->WriteString(u"Camera1", u"Type", u"7");
    original->Parse("[Other]\nKey=1\n");
    EXPECT_EQ(copy.Serialize(), text);
    copy.WriteString(u"Window", u"Window_Left", u"20");
    original.reset();
    EXPECT_EQ(Get(copy, u"Camera1", u"Name"), u"first camera");
    EXPECT_EQ(copy.GetInt(u"Window", u"Window_Left", 0), 20u);
    EXPECT_EQ(assigned.Serialize(), text);
    CProfileFile moved = std::move(assigned);
    EXPECT_EQ(moved.SectionNames(), (std::vector<std::u16string>{u"Camera1", u"Window"}));
    EXPECT_EQ(Get(moved, u"camera1", u"type"), u"5");
}

// A section looked up once answers and takes keys as its name does.
TEST(PrivateProfile, ASectionFoundOnceReadsAndWritesAsItsName)
{
    CProfileFile profile = Parsed("[Camera1]\nType=5\nName=\" first \"\n[camera1]\nLater=1\n");
    const CProfileFile::SECTIONAT camera = profile.FindSection(u"CAMERA1");
    const CProfileFile::SECTIONAT missing = profile.FindSection(u"Window");
    char16_t buffer[16];
    EXPECT_EQ(profile.GetInt(camera, u"type", 0), 5u);
    EXPECT_EQ(profile.GetInt(camera, u"Later", 7), 7u);  // only the first section of a name is read
    EXPECT_EQ(profile.GetString(camera, u"Name", u"-", buffer, 16), 7u);
    EXPECT_EQ(std::u16string(buffer), u" first ");
    EXPECT_EQ(profile.GetInt(missing, u"Type", 9), 9u);
    EXPECT_EQ(profile.GetString(missing, u"Name", u"none  ", buffer, 16), 4u);
    profile.WriteString(missing, u"Key", u"1");  // nothing to write into
    EXPECT_FALSE(profile.HasSection(u"Window"));

    profile.WriteString(profile.SectionForWriting(u"camera1"), u"TYPE", u"6");
    const CProfileFile::SECTIONAT window = profile.SectionForWriting(u"Window\nLeft");
    profile.WriteString(window, u"Left", u"10");
    profile.WriteString(window, u"Top", u"20");
    EXPECT_EQ(profile.Serialize(), "[Camera1]\nType=6\nName=\" first \"\n[camera1]\nLater=1\n"
                                   "[Window Left]\nLeft=10\nTop=20\n");
    EXPECT_EQ(profile.FindSection(u"window left").index, window.index);
}

// Every key found, read, written over or deleted, costs at least the
// comparison of its own name, however it is found: after the key found
// last, through the index, in another letter case; and one found by its
// section's name as well costs that name's comparison too. The names
// compared are the cost that tests hold to a bound from above; a look-up
// that compares without counting would pass any such bound.
TEST(PrivateProfile, EveryKeyFoundCountsTheNamesCompared)
{
    CProfileFile profile = Parsed("[Camera]\nGain=1\nExposure=2\nOffset=3\n[Other]\nGain=4\n");
    const CProfileFile::SECTIONAT camera = profile.FindSection(u"Camera");
    const struct {
        const char* what;
        size_t names;  // at least
        std::function<void()> touch;
    } steps[] = {
        {"the first key read", 1, [&] { EXPECT_EQ(profile.GetInt(camera, u"Gain", 0), 1u); }},
        {"the next key of the file read", 1, [&] { EXPECT_EQ(profile.GetInt(camera, u"Exposure", 0), 2u); }},
        {"an earlier key read again", 1, [&] { EXPECT_EQ(profile.GetInt(camera, u"Gain", 0), 1u); }},
        {"a key read in another letter case", 1, [&] { EXPECT_EQ(profile.GetInt(camera, u"OFFSET", 0), 3u); }},
        {"a key written over", 1, [&] { profile.WriteString(camera, u"gain", u"5"); }},
        {"a key read by its section's name", 2, [&] { EXPECT_EQ(Get(profile, u"Other", u"gain"), u"4"); }},
        {"a key written over by its section's name", 2, [&] { profile.WriteString(u"camera", u"Offset", u"6"); }},
        {"a key deleted", 2, [&] { profile.WriteString(u"Camera", u"Exposure", nullptr); }},
    };
    for (const auto& step : steps) {
        const size_t before = profile.NameComparisons();
        step.touch();
        EXPECT_GE(profile.NameComparisons(), before + step.names) << step.what << ": fewer names counted than it compared";
    }
    EXPECT_EQ(profile.Serialize(), "[Camera]\nGain=5\nOffset=6\n[Other]\nGain=4\n");
}

TEST(PrivateProfile, NewFileIsUtf8WithLineFeeds)
{
    CProfileFile profile;
    profile.WriteString(u"A", u"Name", u"日本");
    EXPECT_EQ(profile.Serialize(), "[A]\nName=\xE6\x97\xA5\xE6\x9C\xAC\n");

    // A Windows file is written back as UTF-8 with its CR LF line ends.
    CProfileFile windows;
    ASSERT_TRUE(windows.Load(TestDataDir() + "/settings_windows.ini"));
    const std::string text = windows.Serialize();
    EXPECT_EQ(text.rfind("; settings written on Windows\r\n[camera1]\r\n", 0), 0u);
    EXPECT_NE(text.find("Scale.Name_0=\xE9\xA1\x95"), std::string::npos);
}

TEST(PrivateProfile, Win32FunctionsOnFiles)
{
    CTempFolder folder;
    const std::u16string file = FromUtf8(folder / "a.ini");
    EXPECT_EQ(WritePrivateProfileStringW(u"S", u"K", u"-12", file.c_str()), 1);
    EXPECT_EQ(int32_t(GetPrivateProfileIntW(u"s", u"k", 0, file.c_str())), -12);
    char16_t buffer[8];
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"K", u"", buffer, 8, file.c_str()), 3u);
    EXPECT_EQ(std::u16string(buffer), u"-12");
    EXPECT_EQ(WritePrivateProfileStringW(u"S", u"K", nullptr, file.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 4, file.c_str()), 4u);

    const std::u16string noFolder = FromUtf8(folder / "missing/a.ini");
    EXPECT_EQ(WritePrivateProfileStringW(u"S", u"K", u"1", noFolder.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileIntW(u"S", u"K", 5, noFolder.c_str()), 5u);
}

TEST(PrivateProfile, FailedSaveKeepsTheOldFile)
{
    CTempFolder folder;
    const std::string path = folder / "z.ini";
    WriteFileBytes(path, "[Old]\nKey=1\n");
    chmod(path.c_str(), 0640);
    CProfileFile profile;
    ASSERT_TRUE(profile.Load(path));
    profile.WriteString(u"Old", u"Key", std::u16string(5000, u'x'));

    // A file-size limit below the new content makes the write fail.
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 100;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool saved = profile.Save();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFileBytes(path), "[Old]\nKey=1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    ASSERT_TRUE(profile.Save());
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);  // permissions kept
}

TEST(PrivateProfile, ReadOnlyFileIsNotReplaced)
{
    // A settings file made read only (to keep its settings) stays as it is,
    // although the folder would let a new file be renamed over it.
    CTempFolder folder;
    const std::string path = folder / "z.ini";
    WriteFileBytes(path, "[Old]\nKey=1\n");
    chmod(path.c_str(), 0444);
    const std::u16string file = FromUtf8(path);
    EXPECT_EQ(WritePrivateProfileStringW(u"Old", u"Key", u"2", file.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(path), "[Old]\nKey=1\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);

    chmod(path.c_str(), 0644);
    EXPECT_EQ(WritePrivateProfileStringW(u"Old", u"Key", u"2", file.c_str()), 1);
    EXPECT_EQ(ReadFileBytes(path), "[Old]\nKey=2\n");
}

TEST(PrivateProfile, SaveFollowsSymbolicLink)
{
    CTempFolder folder;
    WriteFileBytes(folder / "real.ini", "[A]\nk=1\n");
    std::filesystem::create_symlink(folder / "real.ini", folder / "link.ini");
    CProfileFile profile;
    ASSERT_TRUE(profile.Load(folder / "link.ini"));
    profile.WriteString(u"A", u"k", u"2");
    ASSERT_TRUE(profile.Save());
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.ini"));
    EXPECT_EQ(ReadFileBytes(folder / "real.ini"), "[A]\nk=2\n");
}

TEST(PrivateProfile, UnreadableFileIsNotEmpty)
{
    CTempFolder folder;
    CProfileFile profile;
    EXPECT_TRUE(profile.Load(folder / "missing.ini"));
    EXPECT_FALSE(profile.Load(folder.Path()));  // a folder cannot be read as a file
}

// Keys written and deleted in a mixed order, by names in any case: a key is
// added after the section's last line that is not blank (also once the keys
// after it are deleted), deleting the first of two keys or sections of one
// name makes the second the one found, and a section deleted whole takes
// its keys along.
TEST(PrivateProfile, WritesAndDeletesInAnyOrderKeepTheLookupRules)
{
    CProfileFile profile = Parsed(
        "[Camera1]\n"
        "Type=5\n"
        "type=6\n"
        "; kept\n"
        "Gain=1\n"
        "\n"
        "[camera1]\n"
        "Later=1\n"
        "[Other]\n"
        "k=1\n"
        "\n"
        "m=2\n"
        "\n"
        "\n");
    const struct STEP {
        const char16_t* section;
        const char16_t* key;    // null: the section is deleted
        const char16_t* value;  // null: the key is deleted
        const char16_t* readSection;
        const char16_t* readKey;
        const char16_t* read;  // "-": missing
    } steps[] = {
        {u"CAMERA1", u"TYPE", nullptr, u"camera1", u"type", u"6"},
        {u"camera1", u"New", u"7", u"Camera1", u"NEW", u"7"},
        {u"Camera1", u"gain", nullptr, u"Camera1", u"Gain", u"-"},
        {u"Camera1", u"new", nullptr, u"camera1", u"New", u"-"},
        {u"Camera1", u"Last", u"8", u"CAMERA1", u"last", u"8"},
        {u"Other", u"M", nullptr, u"other", u"m", u"-"},
        {u"OTHER", u"k2", u"2", u"other", u"K2", u"2"},
        {u"camera1", nullptr, nullptr, u"Camera1", u"Later", u"1"},
        {u"CAMERA1", u"Type", u"9", u"camera1", u"TYPE", u"9"},
        {u"Camera1", nullptr, nullptr, u"Camera1", u"Type", u"-"},
        {u"Camera1", u"Type", u"10", u"CAMERA1", u"type", u"10"},
    };
    for (const STEP& step : steps) {
        profile.WriteString(step.section, step.key, step.value);
        EXPECT_EQ(Get(profile, step.readSection, step.readKey), step.read)
            << ToUtf8(step.section) << " " << (step.key ? ToUtf8(step.key) : "(section)");
    }
    EXPECT_EQ(profile.Serialize(),
              "[Other]\n"
              "k=1\n"
              "k2=2\n"
              "\n"
              "\n"
              "\n"
              "[Camera1]\n"
              "Type=10\n");
}

// Keys read in the order of the file, and out of it, with a second key of a
// name further down: each look-up finds the first of its name.
TEST(PrivateProfile, LookupsInAnyOrderFindTheFirstKeyOfAName)
{
    CProfileFile profile = Parsed("[A]\nk=1\nx=2\nK=3\ny=4\nX=5\n");
    const struct {
        const char16_t* key;
        const char16_t* value;
    } reads[] = {
        {u"k", u"1"}, {u"x", u"2"}, {u"k", u"1"}, {u"y", u"4"}, {u"X", u"2"},
        {u"y", u"4"}, {u"K", u"1"}, {u"z", u"-"}, {u"x", u"2"}, {u"k", u"1"},
    };
    for (const auto& r : reads)
        EXPECT_EQ(Get(profile, u"a", r.key), r.value) << ToUtf8(r.key);
    profile.WriteString(u"A", u"k", nullptr);
    EXPECT_EQ(Get(profile, u"A", u"x"), u"2");
    EXPECT_EQ(Get(profile, u"A", u"k"), u"3");  // the second of the name, now the first
    EXPECT_EQ(Get(profile, u"A", u"y"), u"4");
    EXPECT_EQ(Get(profile, u"A", u"K"), u"3");
}

namespace {

// The profile rules kept as plain lists searched from the front: what
// CProfileFile must answer for names of ASCII letters and digits.
class CPlainProfile {
public:
    void AddSection(std::string name) { m_Sections.push_back({std::move(name), {}}); }
    // A key line or any other line, at the end of the last section.
    void AddLine(std::string text, std::string key = {}) { m_Sections.back().lines.push_back({std::move(text), std::move(key)}); }

    void Write(const std::string& section, const std::string& key, const std::string& value)
    {
        SECTION* found = FindSection(section);
        if (!found) {
            AddSection(section);
            found = &m_Sections.back();
        }
        if (LINE* line = FindKey(*found, key)) {
            line->text = line->key + "=" + value;
            return;
        }
        auto at = found->lines.end();
        while (at != found->lines.begin() && (at - 1)->text.find_first_not_of(" \t") == std::string::npos)
            --at;
        found->lines.insert(at, {key + "=" + value, key});
    }
    void DeleteKey(const std::string& section, const std::string& key)
    {
        SECTION* found = FindSection(section);
        if (LINE* line = found ? FindKey(*found, key) : nullptr)
            found->lines.erase(found->lines.begin() + (line - found->lines.data()));
    }
    void DeleteSection(const std::string& section)
    {
        if (SECTION* found = FindSection(section))
            m_Sections.erase(m_Sections.begin() + (found - m_Sections.data()));
    }
    // The value, or "-".
    std::string Read(const std::string& section, const std::string& key)
    {
        SECTION* found = FindSection(section);
        LINE* line = found ? FindKey(*found, key) : nullptr;
        return line ? line->text.substr(line->key.size() + 1) : "-";
    }
    std::string Text() const
    {
        std::string text;
        for (const SECTION& section : m_Sections) {
            text += "[" + section.name + "]\n";
            for (const LINE& line : section.lines)
                text += line.text + "\n";
        }
        return text;
    }

private:
    struct LINE {
        std::string text;
        std::string key;  // empty: no key line
    };
    struct SECTION {
        std::string name;
        std::vector<LINE> lines;
    };
    static bool Same(const std::string& a, const std::string& b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    }
    SECTION* FindSection(const std::string& name)
    {
        for (SECTION& section : m_Sections)
            if (Same(section.name, name))
                return &section;
        return nullptr;
    }
    static LINE* FindKey(SECTION& section, const std::string& key)
    {
        for (LINE& line : section.lines)
            if (!line.key.empty() && Same(line.key, key))
                return &line;
        return nullptr;
    }
    std::vector<SECTION> m_Sections;
};

// A name of the pool in a case of its own (each letter upper or lower).
std::string AnyCase(std::string name, std::mt19937& random)
{
    for (char& c : name)
        c = random() % 2 ? char(std::toupper(static_cast<unsigned char>(c))) : c;
    return name;
}

}  // namespace

// Thousands of keys written, rewritten and deleted in a random order, by
// names in any case, in sections of two names each, some keys and sections
// twice in the file: every look-up, and the file written, agree with the
// rules kept as plain lists. The keys grow past many sizes of the index,
// and deletions leave more gaps than keys at times.
TEST(PrivateProfile, ManyWritesAndDeletesInMixedOrderAgreeWithPlainLists)
{
    constexpr int kKeys = 600, kSteps = 12000;
    const std::vector<std::string> sections = {"Scale", "Camera1", "Window"};
    std::mt19937 random(104);
    const auto keyName = [&](int i) { return AnyCase("Scale.Pos.x_" + std::to_string(i), random); };

    CPlainProfile plain;
    std::string text;
    for (const std::string& section : {sections[0], sections[1], sections[0]}) {
        const std::string header = AnyCase(section, random);
        plain.AddSection(header);
        text += "[" + header + "]\n";
        for (int i = 0; i < 40; ++i) {
            const std::string key = keyName(int(random() % kKeys));
            const std::string value = std::to_string(i);
            plain.AddLine(key + "=" + value, key);
            text += key + "=" + value + "\n";
            if (i % 13 == 0) {
                plain.AddLine("; note");
                plain.AddLine("");
                text += "; note\n\n";
            }
        }
        plain.AddLine("");
        text += "\n";
    }
    CProfileFile profile = Parsed(text);

    for (int step = 0; step < kSteps; ++step) {
        // Writes first outweigh deletions, then deletions writes, then both mix.
        const int phase = step * 3 / kSteps;
        const uint32_t roll = random() % 1000;
        const std::string section = AnyCase(sections[random() % sections.size()], random);
        const std::string key = keyName(int(random() % kKeys));
        const std::u16string section16 = FromUtf8(section), key16 = FromUtf8(key);
        if (roll < (phase == 0 ? 750u : phase == 1 ? 150u : 500u)) {
            const std::string value = std::to_string(step);
            plain.Write(section, key, value);
            profile.WriteString(section16.c_str(), key16.c_str(), FromUtf8(value).c_str());
        } else if (roll < 998) {
            plain.DeleteKey(section, key);
            profile.WriteString(section16.c_str(), key16.c_str(), nullptr);
        } else {
            plain.DeleteSection(section);
            profile.WriteString(section16.c_str(), nullptr, nullptr);
        }
        const std::string readKey = keyName(int(random() % kKeys));
        const std::u16string read16 = FromUtf8(readKey);
        ASSERT_EQ(ToUtf8(Get(profile, section16.c_str(), read16.c_str(), u"-", 32)), plain.Read(section, readKey))
            << "step " << step << ": [" << section << "] " << readKey;
        if (step % 1000 == 999) {
            ASSERT_EQ(profile.Serialize(), plain.Text()) << "step " << step;
        }
    }
    for (const std::string& section : sections) {
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = keyName(i);
            const std::u16string section16 = FromUtf8(section), key16 = FromUtf8(key);
            EXPECT_EQ(ToUtf8(Get(profile, section16.c_str(), key16.c_str(), u"-", 32)), plain.Read(section, key))
                << "[" << section << "] " << key;
        }
    }
    EXPECT_EQ(profile.Serialize(), plain.Text());
}
