#pragma once
// A fresh folder under the system's temporary folder ($TMPDIR, else /tmp),
// named with the test run's mark and the process id (TestEntryName,
// TestRunMark.h), removed with all its contents when the object goes. Paths
// are UTF-8 and carry no trailing '/'.
#include <string>
#include <string_view>

// The system's temporary folder: $TMPDIR, else /tmp.
std::string TemporaryFolder();

class CTempFolder {
public:
    CTempFolder();
    ~CTempFolder();
    CTempFolder(const CTempFolder&) = delete;
    CTempFolder& operator=(const CTempFolder&) = delete;

    const std::string& Path() const { return m_Path; }
    // Path of a file or folder inside.
    std::string operator/(std::string_view name) const { return m_Path + "/" + std::string(name); }

private:
    std::string m_Path;
};

// Whole-file helpers for tests.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
