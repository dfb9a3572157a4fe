// What the tests, their simulated devices, the fuzz targets and the
// benchmarks make in the temporary folders (/tmp or $TMPDIR, /var/tmp,
// /dev/shm): each entry's name carries the run's mark and the process id
// (TestEntryName), so that a run, and a test program ended by a signal,
// know it as theirs; and it goes with what made it, or with the test
// program that a signal ends.
#include "bench/BenchFiles.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "tests/drivers/j5/Fx3TestSupport.h"
#include "tests/fuzz/Fx3FuzzBench.h"
#include "tests/support/FakeDiscovery.h"
#include "tests/support/OwnTestEntries.h"
#include "tests/support/Sanitized.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/SkipReason.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFx3Table.h"
#include "tests/support/TestRunMark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <poll.h>
#include <regex>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Whether the name of the entry at `path` holds `mark` as a word of its own.
bool EntryNameHolds(const std::string& path, const std::string& mark)
{
    const std::string name = fs::path(path).filename().string();
    return std::regex_search(name, std::regex("(^|[-_.])" + mark + "([-_.]|$)"));
}

// An entry of the names the tests give ("zm…" in any case) that carries no
// mark, or `mark`: not another run's or another process's.
bool NamedByTheseTests(const std::string& path, const std::string& mark)
{
    const std::string name = fs::path(path).filename().string();
    const bool testsName = name.size() >= 2 && std::tolower(static_cast<unsigned char>(name[0])) == 'z' &&
                           std::tolower(static_cast<unsigned char>(name[1])) == 'm';
    return testsName && (EntryNameHolds(path, mark) || !EntryNameHolds(path, "(run|pid)[0-9]+"));
}

std::set<std::string> EntriesOfFolders(const std::vector<std::string>& folders)
{
    std::set<std::string> entries;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            entries.insert(it->path().string());
    }
    return entries;
}

// The shared memory files this process holds open.
std::set<std::string> HeldSharedMemory()
{
    const std::string shm = fs::weakly_canonical("/dev/shm").string() + "/";
    std::set<std::string> held;
    std::error_code ec;
    for (fs::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code unread;
        const std::string target = fs::read_symlink(it->path(), unread).string();
        if (!unread && target.rfind(shm, 0) == 0)
            held.insert(target);
    }
    return held;
}

bool EntryIsThere(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Where a maker's entries lie: in the temporary folder the run gives
// ($TMPDIR), in memory (/dev/shm) or on disk (OnDiskBase).
enum class ENTRYFOLDER { Temporary, Memory, Disk };

// A maker of entries in the temporary folders, what it is and where they lie.
struct ENTRYMAKER {
    const char* what;
    ENTRYFOLDER folder;
    std::function<std::shared_ptr<void>()> make;
};

std::string FolderOf(ENTRYFOLDER folder, const std::string& temporary)
{
    switch (folder) {
    case ENTRYFOLDER::Memory:
        return fs::weakly_canonical("/dev/shm").string();
    case ENTRYFOLDER::Disk:
        return fs::weakly_canonical(OnDiskBase()).string();
    case ENTRYFOLDER::Temporary:
        break;
    }
    return temporary;
}

// The FX3 cameras' device table that `Holder` names, made in /dev/shm as a
// camera object attaches to it.
template <typename Holder>
std::shared_ptr<void> AttachedFx3Table()
{
    struct ATTACHED {
        Holder holder;
        CZorCy3Cam camera;
    };
    return std::make_shared<ATTACHED>();
}

struct BENCHFX3TABLE : zmtest::CTestFx3Table {
    BENCHFX3TABLE() : CTestFx3Table("zmbench-fx3-") {}
};

template <typename Folder, typename... Arguments>
std::function<std::shared_ptr<void>()> MakerOf(Arguments... arguments)
{
    return [=] { return std::make_shared<Folder>(arguments...); };
}

}  // namespace

// Each maker, with a run's mark of the case's own and a temporary folder of
// its own: everything it makes there, every entry of the tests' names new in
// /tmp, /var/tmp and /dev/shm without another's mark, and every shared
// memory file it holds lies in the folder of its kind (what a test makes
// for itself in the temporary folder the run gives, never in /tmp), carries
// the mark and the process id, and goes with the maker.
TEST(TestEntries, EveryMakerMarksItsEntriesAndTheyGoWithIt)
{
    const ENTRYMAKER makers[] = {
        {"a test's temporary folder (CTempFolder)", ENTRYFOLDER::Temporary, MakerOf<CTempFolder>()},
        {"standard error captured (CStderrCapture)", ENTRYFOLDER::Temporary, MakerOf<zmtest::CStderrCapture>()},
        {"a simulated ROIC board's port (CSimRoicBoard)", ENTRYFOLDER::Temporary, MakerOf<zmtest::CSimRoicBoard>()},
        {"the fake discovery's FX3 device table (CFakeDiscovery)", ENTRYFOLDER::Memory,
         AttachedFx3Table<zmtest::CFakeDiscovery>},
        {"the FX3 tests' device table (CFx3Bench)", ENTRYFOLDER::Memory, AttachedFx3Table<zmtest::CFx3Bench>},
        {"the FX3 fuzz targets' device table (CFx3FuzzTable)", ENTRYFOLDER::Memory, AttachedFx3Table<CFx3FuzzTable>},
        {"a benchmark's FX3 device table (CTestFx3Table)", ENTRYFOLDER::Memory, AttachedFx3Table<BENCHFX3TABLE>},
        {"a benchmark's folder in memory (CBenchFolder)", ENTRYFOLDER::Memory,
         MakerOf<CBenchFolder>(fs::path("/dev/shm"), "zm-jpeg-bench-")},
        {"a benchmark's folder on disk (CBenchFolder)", ENTRYFOLDER::Disk,
         MakerOf<CBenchFolder>(OnDiskBase(), "zm-diskbench-")},
        // The temporary folder as the case sets it.
        {"a benchmark's folder in the temporary folder (CBenchFolder)", ENTRYFOLDER::Temporary,
         [] { return std::make_shared<CBenchFolder>(fs::temp_directory_path(), "zm-rec-bench-"); }},
    };
    int32_t row = 0;
    for (const ENTRYMAKER& maker : makers) {
        SCOPED_TRACE(maker.what);
        const std::string mark = "run" + std::to_string(getpid()) + "0000" + std::to_string(++row);
        const CTempFolder tmp;
        const std::string ownFolder = fs::weakly_canonical(tmp.Path()).string();
        const std::string own = ownFolder + "/";
        const CScopedEnv run("ZM_TEST_RUN", mark);
        const CScopedEnv folder("TMPDIR", ownFolder);
        const std::vector<std::string> folders = zmtest::TestEntryFolders();
        const std::set<std::string> before = EntriesOfFolders(folders);
        const std::set<std::string> heldBefore = HeldSharedMemory();

        std::shared_ptr<void> made = maker.make();
        std::set<std::string> entries;
        for (const std::string& entry : EntriesOfFolders(folders)) {
            if (!before.count(entry) && (entry.rfind(own, 0) == 0 || NamedByTheseTests(entry, mark)))
                entries.insert(entry);
        }
        for (const std::string& held : HeldSharedMemory()) {
            if (!heldBefore.count(held))
                entries.insert(held);
        }
        EXPECT_FALSE(entries.empty()) << "it made nothing";
        const std::vector<std::string> known = zmtest::OwnTestEntries(folders);
        const std::string where = FolderOf(maker.folder, ownFolder);
        for (const std::string& entry : entries) {
            EXPECT_EQ(fs::weakly_canonical(fs::path(entry).parent_path()).string(), where)
                << entry << " lies outside " << where;
            EXPECT_TRUE(EntryNameHolds(entry, mark)) << entry << " does not carry the run's mark " << mark;
            EXPECT_TRUE(std::find(known.begin(), known.end(), entry) != known.end())
                << entry << " is not known as the process's own";
        }
        made.reset();
        for (const std::string& entry : entries) {
            EXPECT_FALSE(EntryIsThere(entry)) << entry << " stayed";
            std::error_code ignored;
            fs::remove_all(entry, ignored);  // so that a failed case leaves nothing
        }
        EXPECT_TRUE(fs::is_empty(tmp.Path())) << "the temporary folder was left with something";
    }
}

namespace {

// How long the started test program may take to make its entries, and to
// end once signalled: it starts as any test program does, under a
// sanitizer on two busy cores.
constexpr auto kSignalledProgramLimit = std::chrono::seconds(60) * zmtest::kSanitizerSlowdown;
constexpr const char* kSignalledProgramVariable = "ZM_SIGNALLED_TEST_PROGRAM";

// The environment of the test program started: this one's, without the
// run's mark and GoogleTest's settings (a part of a run's shards), with
// `added`.
std::vector<std::string> SignalledProgramEnvironment(const std::vector<std::string>& added)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind("GTEST_", 0) != 0 && text.rfind("ZM_TEST_RUN=", 0) != 0 && text.rfind("TMPDIR=", 0) != 0)
            environment.push_back(text);
    }
    environment.insert(environment.end(), added.begin(), added.end());
    return environment;
}

// A test program (this one, or a copy of its file), started to run only the
// test that makes entries and waits: its standard input and output are pipes
// of this process, its standard error goes to the file `errors`, and the
// ending signals act as they would have in a shell.
class CSignalledProgram {
public:
    CSignalledProgram(std::string program, const std::vector<std::string>& environment, const std::string& errors)
    {
        int input[2];
        int output[2];
        if (pipe2(input, O_CLOEXEC) != 0)
            return;
        if (pipe2(output, O_CLOEXEC) != 0) {
            close(input[0]);
            close(input[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t ending;
        sigemptyset(&ending);
        for (int signal : {SIGINT, SIGTERM, SIGHUP})
            sigaddset(&ending, signal);
        posix_spawnattr_setsigdefault(&attributes, &ending);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        std::string filter = "--gtest_filter=SignalledTestProgram.StartedAgainMakesEntriesAndWaits";
        char* arguments[] = {program.data(), filter.data(), nullptr};
        std::vector<std::string> texts = environment;
        std::vector<char*> variables;
        for (std::string& text : texts)
            variables.push_back(text.data());
        variables.push_back(nullptr);
        if (posix_spawn(&m_Pid, program.c_str(), &actions, &attributes, arguments, variables.data()) != 0)
            m_Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        close(input[0]);
        close(output[1]);
        m_Input = input[1];
        m_Output = output[0];
    }
    ~CSignalledProgram()
    {
        if (m_Pid > 0) {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, nullptr, 0);
        }
        if (m_Input >= 0)
            close(m_Input);
        if (m_Output >= 0)
            close(m_Output);
    }
    CSignalledProgram(const CSignalledProgram&) = delete;
    CSignalledProgram& operator=(const CSignalledProgram&) = delete;

    pid_t Pid() const { return m_Pid; }

    // The lines the program wrote up to "ready"; false when it did not say
    // so within the limit.
    bool ReadUntilReady(std::vector<std::string>& lines)
    {
        const auto deadline = std::chrono::steady_clock::now() + kSignalledProgramLimit;
        std::string pending;
        while (m_Pid > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd ready = {m_Output, POLLIN, 0};
            char block[512];
            ssize_t got = 0;
            if (left.count() <= 0 || poll(&ready, 1, int(left.count())) != 1 || (got = read(m_Output, block, sizeof block)) <= 0)
                return false;
            pending.append(block, size_t(got));
            for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
                lines.push_back(pending.substr(0, end));
                pending.erase(0, end + 1);
                if (lines.back() == "ready")
                    return true;
            }
        }
        return false;
    }

    // Waits for the program's end; false when it did not end within the
    // limit.
    bool AwaitEnd(int& status)
    {
        const auto deadline = std::chrono::steady_clock::now() + kSignalledProgramLimit;
        while (m_Pid > 0 && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(m_Pid, &status, WNOHANG) == m_Pid) {
                m_Pid = -1;
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

private:
    pid_t m_Pid = -1;
    int m_Input = -1;
    int m_Output = -1;
};

}  // namespace

// GoogleTest's capture of standard error (death tests) reads back what was
// written, from a file of the temporary folder that has no name, and gives
// its descriptor back when it ends.
TEST(GtestCaptureFile, CapturedErrorReadsBackAndLeavesNothingOpen)
{
    const auto descriptors = [] {
        size_t open = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
            ++open;
        return open;
    };
    const size_t before = descriptors();
    ::testing::internal::CaptureStderr();
    const std::string during = fs::read_symlink("/proc/self/fd/2").string();
    std::fputs("captured line\n", stderr);
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(text, "captured line\n");
    EXPECT_EQ(during.rfind(TemporaryFolder() + "/zm-gtest-capture-", 0), 0u) << during;
    EXPECT_NE(during.find("(deleted)"), std::string::npos) << during;
    EXPECT_EQ(descriptors(), before);
}

// Waits for the signal (the starting test's input closed or the program's
// own deadline end it too); whether the starting test went.
bool AwaitSignalOrInputEnd()
{
    const auto deadline = std::chrono::steady_clock::now() + kSignalledProgramLimit;
    int waited = 0;
    while (waited != 1 && std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd end = {STDIN_FILENO, POLLIN, 0};
        waited = poll(&end, 1, int(left.count()) + 1);
    }
    return waited == 1;
}

// Threads that make entries one after the other until the process ends,
// each keeping its last kMakerEntries (it removes the oldest), an entry
// every kMakerPause: in the milliseconds a removal of them all takes, they
// make more, which stay unless the process is stopped first; and however
// long the process runs, its entries stay few.
constexpr int kMakers = 4;
constexpr size_t kMakerEntries = 250;
constexpr auto kMakerPause = std::chrono::microseconds(100);

void StartEntryMakers()
{
    for (int i = 0; i < kMakers; ++i) {
        std::thread([] {
            std::deque<std::string> made;
            for (;;) {
                made.push_back(TemporaryFolder() + "/" + zmtest::TestEntryName("zmtest-maker-"));
                WriteFileBytes(made.back(), "made");
                if (made.size() > kMakerEntries) {
                    std::error_code ignored;
                    fs::remove(made.front(), ignored);
                    made.pop_front();
                }
                std::this_thread::sleep_for(kMakerPause);
            }
        }).detach();
    }
    // Some made before the signal can come.
    while (zmtest::OwnTestEntries(zmtest::TestEntryFolders()).size() < 100)
        std::this_thread::yield();
}

// Started by the test below: makes an entry of each kind a test program
// makes (a temporary folder with a file, a ROIC board's port, the fake
// discovery's FX3 table and its lock, captured standard error), names
// them, starts the entry makers when asked, and waits for the signal that
// ends it. Its standard input closed (the starting test gone) or its own
// deadline ends it too.
TEST(SignalledTestProgram, StartedAgainMakesEntriesAndWaits)
{
    const char* mode = std::getenv(kSignalledProgramVariable);
    if (!mode)
        ZM_SKIP(OtherProcessHalf) << "the program SignalledTestProgram.AnEndingSignalRemovesTheProgramsEntries starts";
    const CTempFolder folder;
    WriteFileBytes(folder / "kept", "kept");
    zmtest::CSimRoicBoard board;
    zmtest::CFakeDiscovery discovery;
    CZorCy3Cam camera;
    const zmtest::CStderrCapture captured;
    for (const std::string& entry : zmtest::OwnTestEntries(zmtest::TestEntryFolders()))
        std::printf("entry %s\n", entry.c_str());
    std::fflush(stdout);
    // The makers' entries come and go: the starting test finds what stays
    // of them by the program's id.
    if (std::string_view(mode) == "makers")
        StartEntryMakers();
    if (std::string_view(mode) == "death") {
        // The signal comes while GoogleTest captures this process's standard
        // error for a death test; the child says when it runs.
        EXPECT_EXIT(
            {
                std::printf("ready\n");
                std::fflush(stdout);
                AwaitSignalOrInputEnd();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        FAIL() << "the death test ended before a signal came";
    }
    std::printf("ready\n");
    std::fflush(stdout);
    // The signal's handler cuts a wait short; the program ends once its
    // entries are gone.
    FAIL() << (AwaitSignalOrInputEnd() ? "the starting test went" : "no signal came");
}

// What becomes of the file a test program was started from while it runs:
// nothing, a new link puts another file in its place, or it is removed.
enum class PROGRAMFILE { Kept, Replaced, Removed };

// A test program ended by a signal removes the entries it made in the
// temporary folders, whichever folder $TMPDIR names, and leaves those of
// the other processes of its run and of others; then it ends as the signal
// asks. Its reaper starts from the program that runs, whatever became of
// its file, and stops it before removing what its threads make.
TEST(SignalledTestProgram, AnEndingSignalRemovesTheProgramsEntries)
{
    const struct {
        const char* what;
        int signal;
        bool inRun;        // started by a run (its mark), else by hand
        bool tmpdir;       // with a temporary folder of its own, else /tmp
        const char* mode;  // what the program does when the signal comes
        PROGRAMFILE file;
    } cases[] = {
        // First the cases a reaper that does not stop the program fails:
        // the table ends at the first case that fails.
        {"the end of a run while threads make entries", SIGTERM, true, true, "makers", PROGRAMFILE::Kept},
        {"the end of a run after a new link replaced the program", SIGTERM, true, true, "makers",
         PROGRAMFILE::Replaced},
        {"Ctrl-C after the program's file was removed", SIGINT, false, true, "makers", PROGRAMFILE::Removed},
        {"Ctrl-C of a test program started by hand", SIGINT, false, false, "wait", PROGRAMFILE::Kept},
        {"the end of an interrupted run", SIGTERM, true, true, "wait", PROGRAMFILE::Kept},
        {"a closed terminal", SIGHUP, false, true, "wait", PROGRAMFILE::Kept},
        {"the end of a run during a death test", SIGTERM, true, true, "death", PROGRAMFILE::Kept},
    };
    int32_t row = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CTempFolder tmp;
        const std::string mark = "run" + std::to_string(getpid()) + "0000" + std::to_string(++row);
        // Another process's entries: of the same run, and of a test program
        // started by hand.
        const std::vector<std::string> others = {tmp / ("zm_test_" + mark + "-1-1-Ab12cd"), tmp / "zm-roic-pid1-1-1"};
        for (const std::string& other : others)
            WriteFileBytes(other, "another's");
        std::vector<std::string> added = {std::string(kSignalledProgramVariable) + "=" + c.mode};
        if (c.inRun)
            added.push_back("ZM_TEST_RUN=" + mark);
        if (c.tmpdir)
            added.push_back("TMPDIR=" + tmp.Path());
        // A program whose file goes runs from a copy of this one's.
        std::string file = fs::read_symlink("/proc/self/exe").string();
        if (c.file != PROGRAMFILE::Kept) {
            fs::copy_file(file, tmp / "program");
            file = tmp / "program";
        }
        const std::string errors = tmp / "errors";
        CSignalledProgram program(file, SignalledProgramEnvironment(added), errors);
        ASSERT_GT(program.Pid(), 0) << "the test program did not start";
        const CScopedEnv programsTmpdir("TMPDIR", c.tmpdir ? tmp.Path() : "/tmp");
        const std::vector<std::string> folders = zmtest::TestEntryFolders();

        std::vector<std::string> lines;
        const bool ready = program.ReadUntilReady(lines);
        std::vector<std::string> entries;
        for (const std::string& line : lines) {
            if (line.rfind("entry ", 0) == 0)
                entries.push_back(line.substr(6));
        }
        if (ready) {
            for (const char* kind : {"zm_test_", "zm-stderr-", "zm-roic-", "zmtest-fx3-"}) {
                EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                        [&](const std::string& entry) { return fs::path(entry).filename().string().rfind(kind, 0) == 0; }))
                    << "no entry " << kind << "… among what the program made";
            }
            for (const std::string& entry : entries)
                EXPECT_TRUE(EntryIsThere(entry)) << entry;
            // Standard error as the signal finds it: during a death test,
            // GoogleTest's capture file, made where the program's files go.
            std::error_code ec;
            const std::string error = fs::read_symlink("/proc/" + std::to_string(program.Pid()) + "/fd/2", ec).string();
            EXPECT_EQ(error.find("/tmp/gtest_captured_stream"), std::string::npos) << error;
            if (std::string_view(c.mode) == "death") {
                EXPECT_EQ(error.rfind((c.tmpdir ? tmp.Path() : std::string("/tmp")) + "/zm-gtest-capture-", 0), 0u) << error;
            }
            if (c.file == PROGRAMFILE::Replaced) {
                WriteFileBytes(tmp / "new-link", "#!/bin/sh\nexit 0\n");
                fs::permissions(tmp / "new-link", fs::perms::owner_all);
                fs::rename(tmp / "new-link", file);
            } else if (c.file == PROGRAMFILE::Removed) {
                fs::remove(file);
            }
            kill(program.Pid(), c.signal);
        } else {
            ADD_FAILURE() << "the test program did not make its entries";
        }
        const pid_t pid = program.Pid();
        int status = 0;
        if (ready && program.AwaitEnd(status)) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "it ended with status " << status;
        } else if (ready) {
            ADD_FAILURE() << "the signalled test program did not end";
        }
        // The reaper ended it, not the program's own removal in one pass.
        const std::string said = ReadFileBytes(errors);
        EXPECT_EQ(said.find("entry reaper"), std::string::npos) << said;
        for (const std::string& entry : entries)
            EXPECT_FALSE(EntryIsThere(entry)) << entry << " stayed";
        // What it left, gone all the same, so that a failed case leaves nothing.
        const std::vector<std::string> left = zmtest::TestEntriesOf(pid, folders);
        EXPECT_TRUE(left.empty()) << left.size() << " entries stayed, " << (left.empty() ? "" : left.front());
        for (const std::string& entry : left)
            fs::remove_all(entry);
        for (const std::string& other : others)
            EXPECT_TRUE(EntryIsThere(other)) << other << ", another process's, went";
        if (HasFailure())
            break;
    }
}
