#include "app/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "platform/WideText.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestRunMark.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QWidget>
#include <gtest/gtest.h>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

// Generous bounds: a loaded machine or a sanitizer build starts processes
// many times slower, and the test is about what happens, not how fast.
constexpr int kProcessMs = 60000;

class SingleInstanceProcess : public testing::Test {
protected:
    void SetUp() override
    {
        m_Env = QProcessEnvironment::systemEnvironment();
        m_Env.insert("XDG_RUNTIME_DIR", QString::fromStdString(m_RuntimeDir.Path()));
        m_Env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void Start(QProcess& process)
    {
        process.setProcessEnvironment(m_Env);
        process.setProgram(QString::fromStdString(TestProgramDir()) + "/instance_probe");
        process.setArguments({"ZM_TEST_GUARD"});
        process.start();
        ASSERT_TRUE(process.waitForStarted(kProcessMs));
    }

    // Reads lines until one equals want or the time runs out.
    static bool WaitForLine(QProcess& process, const QByteArray& want, int timeoutMs = kProcessMs)
    {
        QByteArray pending;
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (process.canReadLine())
                if (process.readLine().trimmed() == want)
                    return true;
            process.waitForReadyRead(100);
        }
        return false;
    }

    CTempFolder m_RuntimeDir;
    QProcessEnvironment m_Env;
};

TEST_F(SingleInstanceProcess, SecondStartRaisesFirstAndEnds)
{
    QProcess first;
    Start(first);
    ASSERT_TRUE(WaitForLine(first, "READY"));

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(kProcessMs));
    EXPECT_EQ(second.exitCode(), 3);
    EXPECT_EQ(second.readAllStandardOutput().trimmed(), "BUSY");

    // Exactly one raise request arrived: the first instance counts them until
    // it is ended, after the second start has ended.
    EXPECT_TRUE(WaitForLine(first, "RAISED 1"));
    first.closeWriteChannel();
    ASSERT_TRUE(first.waitForFinished(kProcessMs));
    const QByteArray rest = first.readAllStandardOutput();
    EXPECT_FALSE(rest.contains("RAISED 2"));
    EXPECT_TRUE(rest.contains("END 1")) << rest.constData();

    // A killed holder leaves nothing behind that stops the next start.
    QProcess killed;
    Start(killed);
    ASSERT_TRUE(WaitForLine(killed, "READY"));
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished(kProcessMs));
    QProcess third;
    Start(third);
    EXPECT_TRUE(WaitForLine(third, "READY"));
    third.kill();
    third.waitForFinished(kProcessMs);
}

TEST(SingleInstance, StampNeedsAWindowAndTheGuard)
{
    CSingleInstance guard;
    QWidget window;
    EXPECT_EQ(guard.StampWindow(&window), 0);  // guard not held
    const CTempFolder runtime;
    const CScopedEnv runtimeFolder("XDG_RUNTIME_DIR", runtime.Path());
    ASSERT_EQ(guard.Acquire(u"ZM_TEST_STAMP"), 1);
    EXPECT_EQ(guard.StampWindow(nullptr), 0);
    EXPECT_EQ(guard.StampWindow(&window), 1);
    // The same process cannot take its own guard twice through another object.
    CSingleInstance other;
    EXPECT_EQ(other.Acquire(u"ZM_TEST_STAMP"), 0);
    guard.Release();
    EXPECT_EQ(other.Acquire(u"ZM_TEST_STAMP"), 1);
}

TEST(SingleInstance, RuntimeFolderOfAnotherSessionStillGivesTheGuard)
{
    // A runtime folder that does not exist (the variable left over from
    // another user's session) must not read as another instance running.
    const CTempFolder folder;
    CScopedEnv runtime("XDG_RUNTIME_DIR", folder / "gone");
    const std::u16string name = FromUtf8(zmtest::TestEntryName("ZM_TEST_NO_RUNTIME_"));
    CSingleInstance guard;
    EXPECT_EQ(guard.Acquire(name.c_str()), 1);
    CSingleInstance other;
    EXPECT_EQ(other.Acquire(name.c_str()), 0);
    guard.Release();
    unlink(GuardPath(name, ".lock").c_str());
}

}  // namespace
