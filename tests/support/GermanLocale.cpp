/*
 * Switches the whole process to a German locale for an object's lifetime, trying the system's own
 * first and one compiled with localedef second. When neither can be set, the object still exists
 * but Active() stays false, so ask it before relying on the comma.
 */
#include "tests/support/GermanLocale.h"

#include "tests/support/TempFolder.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

namespace zmtest {

namespace {

constexpr char kGerman[] = "de_DE.UTF-8";

// The folder holding the locale built for this process; empty when it
// could not be built.
const std::string& BuiltLocaleFolder()
{
    static const CTempFolder folder;
    static const std::string built = [] {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (folder / kGerman) + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0 ? folder.Path() : std::string();
    }();
    return built;
}

}  // namespace

// The name is copied because a later setlocale call may overwrite the string returned here.
CGermanLocale::CGermanLocale() : m_Saved(std::setlocale(LC_ALL, nullptr))
{
    if (!std::setlocale(LC_ALL, kGerman)) {
        const std::string& folder = BuiltLocaleFolder();
        if (folder.empty())
            return;
        m_LocPath.emplace("LOCPATH", folder);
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
    m_LocPath.reset();
}

}  // namespace zmtest
