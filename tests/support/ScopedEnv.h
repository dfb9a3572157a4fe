#pragma once
#include <string>

// Sets an environment variable for the life of the object, then restores it.
class CScopedEnv {
public:
    CScopedEnv(const char* name, const std::string& value);
    ~CScopedEnv();
    CScopedEnv(const CScopedEnv&) = delete;
    CScopedEnv& operator=(const CScopedEnv&) = delete;

private:
    std::string m_Name;
    std::string m_Old;
    bool m_HadOld = false;
};
