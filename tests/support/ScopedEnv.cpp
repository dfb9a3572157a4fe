/*
 * Copies the earlier value before overwriting it, and tells unset from empty so that the
 * destructor knows whether to unset.
 */
#include "tests/support/ScopedEnv.h"

#include <cstdlib>

CScopedEnv::CScopedEnv(const char* name, const std::string& value) : m_Name(name)
{
    if (const char* old = std::getenv(name)) {
        m_HadOld = true;
        m_Old = old;
    }
    setenv(name, value.c_str(), 1);
}

CScopedEnv::~CScopedEnv()
{
    if (m_HadOld)
        setenv(m_Name.c_str(), m_Old.c_str(), 1);
    else
        unsetenv(m_Name.c_str());
}
