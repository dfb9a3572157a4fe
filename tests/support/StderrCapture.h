#pragma once
// What the process writes to its standard error while the object lives, kept
// in a file of the test's own under the temporary folder ($TMPDIR, else
// /tmp) named with the run's mark and the process id (TestEntryName), so
// that a run, or the process ended by a signal, knows it and removes it.
// The file goes with the object.
#include <string>

namespace zmtest {

class CStderrCapture {
public:
    CStderrCapture();
    ~CStderrCapture();
    CStderrCapture(const CStderrCapture&) = delete;
    CStderrCapture& operator=(const CStderrCapture&) = delete;

    // Gives standard error back and answers what was written to it.
    std::string Take();
    const std::string& Path() const { return m_Path; }

private:
    void GiveBack();

    std::string m_Path;
    int m_File = -1;
    int m_Stderr = -1;  // the process's own standard error while captured
};

}  // namespace zmtest
