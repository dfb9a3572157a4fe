/*
 * Lowers the soft file size limit with SIGXFSZ ignored; the destructor restores the limit first,
 * so the old signal handling returns after it.
 */
#include "tests/support/FileSizeLimit.h"

namespace zmtest {

CFileSizeLimit::CFileSizeLimit(size_t bytes)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGXFSZ, &ignore, &m_Previous);
    getrlimit(RLIMIT_FSIZE, &m_Old);
    rlimit small = m_Old;
    small.rlim_cur = rlim_t(bytes);
    setrlimit(RLIMIT_FSIZE, &small);
}

CFileSizeLimit::~CFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_Old);
    sigaction(SIGXFSZ, &m_Previous, nullptr);
}

}  // namespace zmtest
