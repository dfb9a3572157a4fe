// Replacing files: one file, a group of files that take their names
// together, and writes past the file-size limit.
#include "platform/AtomicFile.h"
#include "platform/FileReplacement.h"
#include "platform/ReplaceGroup.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Counts every entry of the folder, so a temporary file left behind shows up as one too many.
size_t FilesIn(const CTempFolder& folder)
{
    return size_t(std::distance(std::filesystem::directory_iterator(folder.Path()), {}));
}

TEST(FileReplacement, GroupPutsEveryFileInPlaceOrNone)
{
    CTempFolder folder;
    const std::string picture = folder / "a.bmp", records = folder / "a.mes";
    WriteFileBytes(picture, "old picture");
    WriteFileBytes(records, "old records");
    // The round without a commit comes first, because it must leave both files with their old
    // content for the second round to start from.
    for (const bool commit : {false, true}) {
        SCOPED_TRACE(commit);
        {
            // The writes below are not handed the group; they join it because it is alive while
            // they run. Leaving the scope without Commit drops them.
            CReplaceGroup group(true);
            ASSERT_TRUE(WriteFileAtomic(picture, "new picture"));
            // The append goes on from the pending content, not from the file on disk: the
            // committed result is "new picture+trailer", not "old picture+trailer".
            ASSERT_TRUE(AppendFileChecked(picture, "+trailer", true));
            ASSERT_TRUE(AppendFileChecked(records, "+block", true));
            // Nothing takes its name before the group commits.
            EXPECT_EQ(ReadFileBytes(picture), "old picture");
            EXPECT_EQ(ReadFileBytes(records), "old records");
            if (commit) {
                EXPECT_TRUE(group.Commit());
            }
        }
        EXPECT_EQ(ReadFileBytes(picture), commit ? "new picture+trailer" : "old picture");
        EXPECT_EQ(ReadFileBytes(records), commit ? "old records+block" : "old records");
        EXPECT_EQ(FilesIn(folder), 2u);
    }
    // Outside a group each write takes its name at once.
    EXPECT_TRUE(AppendFileChecked(records, "!", false));
    EXPECT_EQ(ReadFileBytes(records), "old records+block!");
}

TEST(FileReplacement, ReadOnlyFilesAreRefusedEvenToTheSuperuser)
{
    CTempFolder folder;
    const std::string path = folder / "locked";
    WriteFileBytes(path, "old");
    // The kernel lets the superuser write to a file of mode 0444, so the refusals below need a
    // look at the permission bits themselves and not just a failed open.
    std::filesystem::permissions(path, std::filesystem::perms(0444));
    CFileReplacement file;
    EXPECT_EQ(file.Open(path), -1);
    EXPECT_FALSE(WriteFileAtomic(path, "new"));
    EXPECT_FALSE(AppendFileChecked(path, "new", false));
    {
        CReplaceGroup group(false);
        EXPECT_FALSE(AppendFileChecked(path, "new", false));
        // The refused append left nothing in the group, so there is nothing to put in place and
        // the commit succeeds.
        EXPECT_TRUE(group.Commit());
    }
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_EQ(FilesIn(folder), 1u);
    EXPECT_EQ(file.Open(folder.Path()), -1);  // a folder is never replaced
}

TEST(FileReplacement, LinksStayAndPermissionsAreKept)
{
    CTempFolder folder;
    const std::string target = folder / "target", link = folder / "link";
    WriteFileBytes(target, "old");
    // 0640 is neither the 0600 that mkstemp gives a new file nor the usual 0644, so permissions
    // that were not carried over would show.
    std::filesystem::permissions(target, std::filesystem::perms(0640));
    std::filesystem::create_symlink(target, link);
    CFileReplacement file;
    // Opened through the link: the new content has to replace the file the link points to, since a
    // rename onto the link's own name would turn the link into a plain file.
    ASSERT_GE(file.Open(link), 0);
    ASSERT_TRUE(file.Write("new"));
    ASSERT_TRUE(file.Commit(false));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFileBytes(target), "new");
    EXPECT_EQ(std::filesystem::status(target).permissions(), std::filesystem::perms(0640));
}

// What a save past the file-size limit leaves: in a child process that
// starts as the program does, so that the signal such a write raises has its
// default action unless start-up changed it.
TEST(FileReplacement, WritesPastTheSizeLimitFailAndLeaveNoTemporaries)
{
    CTempFolder folder;
    const std::string whole = folder / "whole", appended = folder / "appended";
    WriteFileBytes(whole, "old");
    WriteFileBytes(appended, "old");
    // The limit is set in a child because an ordinary process cannot raise its hard limit again,
    // and the tests that follow would have to live with it.
    const pid_t child = fork();
    if (child == 0) {
        // The default action comes first, in case the test run was started with the signal
        // ignored; after that only IgnoreFileSizeSignal can keep the child alive.
        std::signal(SIGXFSZ, SIG_DFL);
        IgnoreFileSizeSignal();
        rlimit limit = {1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string big(4096, 'x');
        // Both writes need more than the 1024 bytes allowed: 4096 for the whole file and 3 + 4096
        // for the appended one.
        const bool refused = !WriteFileAtomic(whole, big) && !AppendFileChecked(appended, big, true);
        // _exit ends the child without running destructors or exit handlers, so its copy of the
        // temporary folder object does nothing to the files the parent checks next.
        _exit(refused ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by the signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadFileBytes(whole), "old");
    EXPECT_EQ(ReadFileBytes(appended), "old");
    EXPECT_EQ(FilesIn(folder), 2u);
}

}  // namespace
