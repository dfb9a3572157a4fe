/*
 * Takes snapshots of process-wide state and turns their differences into test failures. The
 * listener keeps one snapshot from the start of the suite and one from the start of the running
 * test, and compares each with a fresh one at the matching end. A flag carries over from the tests
 * to the suite's end, so that a change already reported is not reported again.
 */
#include "tests/support/ProcessStateCheck.h"

#include <QGuiApplication>
#include <QtTest/qtestmouse.h>
#include <algorithm>
#include <clocale>
#include <fstream>
#include <map>
#include <unistd.h>

extern char** environ;

namespace zmtest {

namespace {

std::string WorkingFolderNow()
{
    // getcwd fails when the path and its closing null do not fit these 4096 bytes; the marker text
    // then stands for the folder.
    std::string folder(4096, '\0');
    if (!getcwd(folder.data(), folder.size()))
        return "(unreadable)";
    // Cuts the buffer at the first null: "/tmp" leaves 4 characters, without which the messages
    // would carry the padding.
    folder.resize(folder.find('\0'));
    return folder;
}

// Read from the process's status, not by setting it: another thread may be
// making a file meanwhile.
std::string UmaskNow()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // Position 6 is just past "Umask:", so "Umask:\t0022" gives "0022".
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", 6));
    return {};
}

std::map<std::string, std::string> ByName(const std::vector<std::string>& entries)
{
    std::map<std::string, std::string> named;
    for (const std::string& entry : entries) {
        // Splits at the first equals sign: "A=b=c" is A with value "b=c". An entry without one is
        // all name, and of two entries with one name the later counts.
        const size_t equals = entry.find('=');
        named[entry.substr(0, equals)] = equals == std::string::npos ? std::string() : entry.substr(equals + 1);
    }
    return named;
}

void CompareOne(std::vector<std::string>& changes, const char* what, const std::string& before,
                const std::string& after)
{
    if (before != after)
        changes.push_back(std::string(what) + " \"" + before + "\" became \"" + after + "\"");
}

std::string MouseButtonsNow()
{
    const auto held = [](Qt::MouseButtons buttons) { return std::to_string(int(buttons)); };
    // Without an application object the first half reads as no button held.
    const std::string application = qGuiApp ? held(QGuiApplication::mouseButtons()) : held(Qt::NoButton);
    return "application " + application + ", QTest " + held(QTestPrivate::qtestMouseButtons);
}

}  // namespace

PROCESSSTATE CurrentProcessState()
{
    PROCESSSTATE state;
    for (char** entry = environ; entry && *entry; ++entry)
        state.Environment.emplace_back(*entry);
    std::sort(state.Environment.begin(), state.Environment.end());
    state.WorkingFolder = WorkingFolderNow();
    state.Umask = UmaskNow();
    // A null locale asks for the current one and changes nothing.
    const char* locale = std::setlocale(LC_ALL, nullptr);
    state.Locale = locale ? locale : "";
    state.MouseButtons = MouseButtonsNow();
    return state;
}

std::vector<std::string> ProcessStateChanges(const PROCESSSTATE& before, const PROCESSSTATE& after)
{
    std::vector<std::string> changes;
    const auto old = ByName(before.Environment);
    const auto now = ByName(after.Environment);
    // This pass finds removed and changed variables; the next finds the added ones, which the old
    // map cannot show.
    for (const auto& [name, value] : old) {
        const auto it = now.find(name);
        if (it == now.end())
            changes.push_back("environment variable " + name + " was removed (it was \"" + value + "\")");
        else
            CompareOne(changes, ("environment variable " + name).c_str(), value, it->second);
    }
    for (const auto& [name, value] : now)
        if (!old.count(name))
            changes.push_back("environment variable " + name + " was set to \"" + value + "\"");
    CompareOne(changes, "the working folder", before.WorkingFolder, after.WorkingFolder);
    CompareOne(changes, "the umask", before.Umask, after.Umask);
    CompareOne(changes, "the C locale", before.Locale, after.Locale);
    CompareOne(changes, "the mouse buttons held", before.MouseButtons, after.MouseButtons);
    return changes;
}

void CProcessStateCheck::OnTestSuiteStart(const ::testing::TestSuite&)
{
    m_SuiteBefore = CurrentProcessState();
    m_SuiteTestLeftChanges = false;
}

void CProcessStateCheck::OnTestStart(const ::testing::TestInfo&)
{
    m_Before = CurrentProcessState();
}

void CProcessStateCheck::OnTestEnd(const ::testing::TestInfo&)
{
    for (const std::string& change : ProcessStateChanges(m_Before, CurrentProcessState())) {
        ADD_FAILURE() << "The test left its process changed: " << change;
        m_SuiteTestLeftChanges = true;
    }
}

// GoogleTest counts a failure here as the suite's own (as one of its
// SetUpTestSuite or TearDownTestSuite), which fails the program.
void CProcessStateCheck::OnTestSuiteEnd(const ::testing::TestSuite& suite)
{
    // The suite's snapshot is older than its tests, so comparing it now would name their changes a
    // second time.
    if (m_SuiteTestLeftChanges)
        return;
    for (const std::string& change : ProcessStateChanges(m_SuiteBefore, CurrentProcessState()))
        ADD_FAILURE() << "The test suite " << suite.name() << " left its process changed: " << change;
}

void InstallProcessStateCheck()
{
    // GoogleTest tells the listeners of a test's end last to first: after
    // the printer, the check's failure comes before the printer's verdict.
    ::testing::UnitTest::GetInstance()->listeners().Append(new CProcessStateCheck);
}

}  // namespace zmtest
