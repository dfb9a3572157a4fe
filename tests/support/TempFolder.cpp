/*
 * Makes the folder a test works in and removes it again, and reads and writes whole files.
 */
#include "tests/support/TempFolder.h"

#include "tests/support/TestRunMark.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

std::string TemporaryFolder()
{
    const char* base = std::getenv("TMPDIR");
    return base && *base ? base : "/tmp";
}

CTempFolder::CTempFolder()
{
    // mkdtemp overwrites the six X's in place, so the pattern afterwards holds the path of the
    // folder made.
    std::string pattern = TemporaryFolder() + "/" + zmtest::TestEntryName("zm_test_") + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_Path = pattern;
}

CTempFolder::~CTempFolder()
{
    // The error_code form of remove_all reports a failure there, so it does not throw from the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_Path, ec);
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}
