/*
 * Points descriptor 2 at a temporary file while the object lives, so output written straight to
 * the descriptor is caught too. Take returns the text and ends the capture; the destructor ends it
 * otherwise.
 */
#include "tests/support/StderrCapture.h"

#include "tests/support/TempFolder.h"
#include "tests/support/TestRunMark.h"

#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace zmtest {

CStderrCapture::CStderrCapture() : m_Path(TemporaryFolder() + "/" + TestEntryName("zm-stderr-"))
{
    std::fflush(stderr);
    m_File = open(m_Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    m_Stderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (m_File < 0 || m_Stderr < 0 || dup2(m_File, STDERR_FILENO) < 0) {
        // The destructor does not run when a constructor throws, so whatever was opened is
        // released here.
        GiveBack();
        throw std::runtime_error("cannot capture standard error in " + m_Path);
    }
}

CStderrCapture::~CStderrCapture()
{
    GiveBack();
}

std::string CStderrCapture::Take()
{
    std::fflush(stderr);
    std::string text;
    if (m_File >= 0) {
        char block[4096];
        off_t at = 0;
        ssize_t got = 0;
        // Reads from offset 0 by position, since the writes through descriptor 2 moved the offset
        // both share.
        while ((got = pread(m_File, block, sizeof block, at)) > 0) {
            text.append(block, size_t(got));
            at += got;
        }
    }
    GiveBack();
    return text;
}

void CStderrCapture::GiveBack()
{
    std::fflush(stderr);
    // The -1 marks make a second call, as from the destructor after Take, harmless.
    if (m_Stderr >= 0) {
        dup2(m_Stderr, STDERR_FILENO);
        close(m_Stderr);
        m_Stderr = -1;
    }
    if (m_File >= 0) {
        close(m_File);
        m_File = -1;
        unlink(m_Path.c_str());
    }
}

}  // namespace zmtest
