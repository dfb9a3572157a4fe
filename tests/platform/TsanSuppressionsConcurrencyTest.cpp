// The ThreadSanitizer suppressions (tests/tsan.supp) leave out only what
// happens wholly inside the libraries: a race of ours whose other side lies
// inside a Qt call is still reported. Built only with ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)

#include <QProcess>
#include <gtest/gtest.h>
#include "tests/support/TestPaths.h"

TEST(TsanSuppressionsConcurrency, AListGrownInsideQtUnderAReadOfOursIsReported)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TSAN_OPTIONS", QString::fromStdString("halt_on_error=1:history_size=7:suppressions=" +
                                                      TestSupportDir() + "/../tsan.supp"));
    QProcess racer;
    racer.setProcessEnvironment(env);
    racer.setProcessChannelMode(QProcess::MergedChannels);
    racer.start(QString::fromStdString(TestProgramDir()) + "/qlist_grow_race");
    ASSERT_TRUE(racer.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(racer.readAll());
    EXPECT_NE(racer.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("ThreadSanitizer: data race")) << output.toStdString();
    // The growth's side of the report: the reallocation Qt Core made.
    EXPECT_TRUE(output.contains("libQt6Core")) << output.toStdString();
}

#endif
