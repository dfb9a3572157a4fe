// Runs one fuzz target over every file of the seed folders (or single files)
// given on the command line, so that the seeds are checked on every test run:
//   fuzz_replay <target> <folder or file>...
#include "tests/support/RealTimeRight.h"
#include "tests/support/GtestCaptureFile.h"
#include "tests/support/SignalCleanup.h"
#include "tests/support/main/FuzzTargets.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

const FuzzTarget* FindTarget(const char* name)
{
    for (size_t i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, name) == 0)
            return &kFuzzTargets[i];
    return nullptr;
}

int RunFile(const FuzzTarget& target, const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    target.run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    // As the test programs run, and end on a signal.
    zmtest::RunAsEntryReaperWhenAsked();
    zmtest::RemoveOwnTestEntriesOnSignals();
    zmtest::KeepGtestCapturesInTheTemporaryFolder();
    zmtest::SetRealTimeRight(false);
    const FuzzTarget* target = argc > 1 ? FindTarget(argv[1]) : nullptr;
    if (!target) {
        std::fprintf(stderr, "usage: fuzz_replay <target> <folder or file>...\n");
        return 2;
    }
    int runs = 0;
    for (int i = 2; i < argc; ++i) {
        const std::filesystem::path arg(argv[i]);
        if (std::filesystem::is_directory(arg)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(arg))
                if (entry.is_regular_file())
                    runs += RunFile(*target, entry.path());
        } else if (std::filesystem::is_regular_file(arg)) {
            runs += RunFile(*target, arg);
        }
    }
    std::printf("%d inputs replayed\n", runs);
    return runs > 0 ? 0 : 1;
}
