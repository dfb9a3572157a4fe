/*
 * Hands out folder paths that come from macros, fixed when this is compiled.
 */
#include "tests/support/TestPaths.h"

std::string TestDataDir()
{
    return ZM_TEST_DATA_DIR;
}

std::string TestSupportDir()
{
    return ZM_TEST_SUPPORT_DIR;
}

std::string TestProgramDir()
{
    return ZM_TEST_PROGRAM_DIR;
}

std::string BinaryDir()
{
    return ZM_BINARY_DIR;
}
