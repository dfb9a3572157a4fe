#pragma once
// A program the tests start and wait for, through posix_spawn, which
// ThreadSanitizer follows: QProcess starts its child with a raw clone that
// shares this process's memory, and the child's calls then change the
// sanitizer's record of this process's threads, which shows as races later
// tests never had.
#include <chrono>
#include <string>
#include <vector>

// Runs program with arguments and this process's environment with
// variables ("NAME=value") set, replacing those of the same names; its
// standard output and error go to outputPath. Answers its exit code (128 +
// the signal's number when a signal ended it), or -1 when it could not be
// started or had not ended within limit (it is killed then).
int RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                    const std::vector<std::string>& variables, const std::string& outputPath,
                    std::chrono::milliseconds limit);
