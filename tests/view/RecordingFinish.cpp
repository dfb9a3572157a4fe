/*
 * Polls the window until no recording is being finished, then delivers queued Qt events even after
 * a timeout, so posted reports have run.
 */
#include "tests/view/RecordingFinish.h"

#include "tests/support/Await.h"
#include "view/ImageDlg.h"

#include <QCoreApplication>

namespace zmtest {

::testing::AssertionResult AwaitRecordingFinished(CImageDlg& window)
{
    ::testing::AssertionResult finished =
        Await([&window] { return !window.IsRecordingFinishing(); }, "the stopped recording's file finished");
    QCoreApplication::sendPostedEvents();
    return finished;
}

}  // namespace zmtest
