// The suppression file of the ThreadSanitizer run leaves the program's own
// races visible: a read of a QList's buffer that another thread grows (Qt
// Core moves and frees the buffer) is reported, although the freeing
// happens inside Qt. Checked only where the tests themselves run under
// ThreadSanitizer (./test.sh --tsan).
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {

TEST(TsanSuppressionsConcurrency, AQListBufferReadWhileAnotherThreadGrowsItIsReported)
{
#if defined(__SANITIZE_THREAD__)
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TSAN_OPTIONS", QStringLiteral("halt_on_error=1:history_size=7:suppressions=%1/../tsan.supp")
                                           .arg(QString(ZM_TEST_DATA_DIR)));
    process.setProcessEnvironment(environment);
    process.setProgram(QString(ZM_TEST_PROGRAM_DIR) + "/qlist_growth_race");
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output = QString::fromUtf8(process.readAll());
    EXPECT_TRUE(output.contains("WARNING: ThreadSanitizer: data race")) << output.toStdString();
    EXPECT_TRUE(output.contains("QArrayData")) << output.toStdString();
    EXPECT_NE(process.exitCode(), 0);
#else
    GTEST_SKIP() << "the tests do not run under ThreadSanitizer";
#endif
}

}  // namespace
