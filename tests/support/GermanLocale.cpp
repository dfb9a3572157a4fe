#include "tests/support/GermanLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace zmtest {

namespace {

constexpr char kGerman[] = "de_DE.UTF-8";

}  // namespace

CGermanLocale::CGermanLocale() : m_Saved(std::setlocale(LC_ALL, nullptr))
{
    if (!std::setlocale(LC_ALL, kGerman)) {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (m_Folder / kGerman) + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) == 0) {
            setenv("LOCPATH", m_Folder.Path().c_str(), 1);
            m_LocPathSet = true;
        }
        if (!std::setlocale(LC_ALL, kGerman))
            return;
    }
    char text[32] = {};
    std::snprintf(text, sizeof text, "%f", 0.5);
    m_Active = std::string(text) == "0,500000";
}

CGermanLocale::~CGermanLocale()
{
    std::setlocale(LC_ALL, m_Saved.c_str());
    if (m_LocPathSet)
        unsetenv("LOCPATH");
}

}  // namespace zmtest
