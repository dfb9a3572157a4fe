/*
 * Works out each folder from the environment with a fixed fallback, and the program's path from
 * /proc. The work is done on UTF-8 strings, and the public getters convert the result to UTF-16 as
 * they return. The documents folder builds on the others: it needs the home folder for expansion
 * and the configuration folder to find user-dirs.dirs.
 */
#include "platform/UserFolders.h"

#include "platform/AtomicFile.h"
#include "platform/WideText.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string HomeFolder()
{
    // An empty HOME counts as unset; the password database is asked next, and /tmp is the last
    // resort.
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// Unset, empty and relative values all come back as "", so callers need only test for empty.
std::string EnvFolder(const char* name)
{
    const char* v = std::getenv(name);
    // XDG: relative paths are invalid and must be ignored.
    return (v && v[0] == '/') ? std::string(v) : std::string();
}

std::string StripSlash(std::string path)
{
    // Stops at one character so that the root "/" survives; "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string ConfigHome()
{
    std::string dir = EnvFolder("XDG_CONFIG_HOME");
    return dir.empty() ? HomeFolder() + "/.config" : StripSlash(dir);
}

}  // namespace

// The first line that starts with the key decides, even when its value proves unusable. With home
// "/home/u", the value "$HOME/Docs" in quotes gives "/home/u/Docs". The key must stand at the very
// start of the line, so commented or indented entries are passed over.
std::string ParseDocumentsDir(const std::string& userDirs, const std::string& home)
{
    std::istringstream in(userDirs);
    std::string line;
    const std::string key = "XDG_DOCUMENTS_DIR=";
    while (std::getline(in, line)) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // Done after the quotes are removed, since they would hide the leading $HOME.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        // A value that is still not absolute after expansion counts as none, and the caller's own
        // default applies.
        if (value.empty() || value[0] != '/')
            return {};
        return StripSlash(value);
    }
    return {};
}

std::u16string GetAppDataFolder()
{
    return FromUtf8(ConfigHome());
}

std::u16string GetDataFolder()
{
    const std::string dir = EnvFolder("XDG_DATA_HOME");
    return FromUtf8(dir.empty() ? HomeFolder() + "/.local/share" : StripSlash(dir));
}

std::u16string GetDocumentsFolder()
{
    const std::string home = HomeFolder();
    std::string text;
    ReadWholeFile(ConfigHome() + "/user-dirs.dirs", text, kMaxUserDirsFileBytes);
    std::string dir = ParseDocumentsDir(text, home);
    return FromUtf8(dir.empty() ? home + "/Documents" : dir);
}

std::u16string GetRuntimeFolder()
{
    // A runtime folder that is missing, someone else's or not writable (left
    // over from another user's session) cannot hold the instance guard; the
    // shared temporary folder serves then, as when none is set.
    std::string dir = EnvFolder("XDG_RUNTIME_DIR");
    struct stat st {};
    // stat must succeed before the mode and owner are read; the short-circuit order ensures it.
    if (dir.empty() || stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()
        || access(dir.c_str(), W_OK | X_OK) != 0)
        dir = "/tmp";
    return FromUtf8(StripSlash(dir));
}

std::u16string GetProgramPath()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the text is bounded by the count it returned.
    return FromUtf8(std::string_view(buf, size_t(n)));
}

std::u16string GetProgramFolder()
{
    std::u16string path = GetProgramPath();
    const size_t slash = path.rfind(u'/');
    // "/opt/app/prog" gives "/opt/app", and "/prog" keeps its slash and gives "/". An empty path
    // has no slash and gives ".".
    return slash == std::u16string::npos ? u"." : path.substr(0, slash == 0 ? 1 : slash);
}
