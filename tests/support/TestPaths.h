#pragma once
// Folders the tests read from, known only when the build is set up. They are
// compiled into one file, so that moving the checkout changes that file alone.
#include <string>

// tests/data of the checkout.
std::string TestDataDir();
// tests/support of the checkout (files the tests supply, such as camera data).
std::string TestSupportDir();
// The folder of the small programs that tests start as separate processes.
std::string TestProgramDir();
// The build folder (where the English resource module is written).
std::string BinaryDir();
