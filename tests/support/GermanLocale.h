#pragma once
// While an object lives, the process runs under the German locale (decimal
// comma), built once per process in a temporary folder when the system has
// not got it. The locale and LOCPATH are put back when it goes.
#include "tests/support/ScopedEnv.h"

#include <optional>
#include <string>

namespace zmtest {

class CGermanLocale {
public:
    CGermanLocale();
    ~CGermanLocale();
    CGermanLocale(const CGermanLocale&) = delete;
    CGermanLocale& operator=(const CGermanLocale&) = delete;

    // True when "%f" writes a decimal comma now.
    bool Active() const { return m_Active; }

private:
    std::string m_Saved;
    std::optional<CScopedEnv> m_LocPath;
    bool m_Active = false;
};

}  // namespace zmtest
