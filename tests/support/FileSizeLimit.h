#pragma once
// Files of this process may not grow past a limit while the object lives:
// every write beyond it fails as on a full disk (EFBIG), and the signal that
// would end the process is ignored.
#include <csignal>
#include <sys/resource.h>

namespace zmtest {

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_Handler);
        getrlimit(RLIMIT_FSIZE, &m_Old);
        rlimit small = m_Old;
        small.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_Old);
        sigaction(SIGXFSZ, &m_Handler, nullptr);
    }
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_Old = {};
    struct sigaction m_Handler = {};
};

}  // namespace zmtest
