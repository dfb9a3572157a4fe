#pragma once
// While an object lives, files of this process may not grow beyond the
// limit: every write past it fails as on a full disk (EFBIG), and the signal
// such a write raises is ignored meanwhile.
#include <csignal>
#include <cstddef>
#include <sys/resource.h>

namespace zmtest {

class CFileSizeLimit {
public:
    explicit CFileSizeLimit(size_t bytes);
    ~CFileSizeLimit();
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

private:
    rlimit m_Old = {};
    struct sigaction m_Previous = {};
};

}  // namespace zmtest
