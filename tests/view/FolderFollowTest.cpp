// Following the strip's folder: files added, removed and replaced reach the
// file list by change notification, without a look at the other files of a
// folder of 10,000; without notification, or once it was lost, the whole
// folder is looked at, paced; a folder that cannot be read is told; a
// safety look comes at most every minute.
#include "app/FileList.h"
#include "app/FolderFollow.h"
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/support/FakeClock.h"
#include "tests/view/ThumbnailTestSupport.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// A list of folder, followed from before its scan as the strip does.
class FollowedList {
public:
    FollowedList(const CTempFolder& folder, bool notify)
    {
        m_List.m_ThumbWidth = 140;
        m_List.m_ThumbHeight = 105;
        m_Follow.UseNotification(notify);
        m_Follow.Start(FolderPath(folder));
        m_List.OpenCache(FolderPath(folder) + u"ThumbNail");
        m_List.ScanFolder(FolderPath(folder));
        m_List.SortAndRenumber();
    }
    CFileList& List() { return m_List; }
    CFolderFollow& Follow() { return m_Follow; }
    // Checks until the changes seen add up to expected.
    ::testing::AssertionResult CheckUntil(const FOLDERCHANGES& expected, const std::string& what)
    {
        FOLDERCHANGES seen;
        return Await(
            [&] {
                const FOLDERCHANGES changes = m_Follow.Check(m_List);
                seen.Added += changes.Added;
                seen.Removed += changes.Removed;
                seen.Changed += changes.Changed;
                if (changes.Added > 0)
                    m_List.SortAndRenumber();
                return seen.Added >= expected.Added && seen.Removed >= expected.Removed
                       && seen.Changed >= expected.Changed;
            },
            what);
    }
    std::vector<std::u16string> Names() const
    {
        std::lock_guard<std::mutex> guard(m_List.m_Lock);
        std::vector<std::u16string> names;
        for (int32_t i = 0; i < m_List.GetCount(); ++i)
            names.emplace_back(FileNameOf(m_List.GetAt(i)->m_Path));
        return names;
    }

private:
    CFileList m_List;
    CFolderFollow m_Follow;
};

}  // namespace

// Done when: a picture added, removed and replaced in a folder of 10,000
// reaches the list, and no look at the folder's other files was made.
TEST(FolderFollow, ChangesInALargeFolderComeByNotification)
{
    CTempFolder folder;
    ASSERT_TRUE(MakeLinkedFiles(folder, 10000));
    FollowedList followed(folder, true);
    CFileList& list = followed.List();
    CFolderFollow& follow = followed.Follow();
    ASSERT_TRUE(follow.IsNotified());
    ASSERT_EQ(list.GetCount(), 10000);
    // The file to be replaced has its thumbnail.
    ASSERT_EQ(list.BuildNextThumbnail(false), list.GetAt(0));

    for (int i = 0; i < 50; ++i) {
        const FOLDERCHANGES idle = follow.Check(list);
        ASSERT_EQ(idle.Added + idle.Removed + idle.Changed, 0);
    }
    ASSERT_TRUE(WriteImageFile(folder, "a_new.png", 16, 12, 0x00FF00));
    std::filesystem::remove(folder / Numbered(5000));
    const std::string replacement = folder / "replacement.png";
    ASSERT_TRUE(WriteImageFile(folder, "replacement.png", 16, 12, 0xFF0000));
    std::filesystem::rename(replacement, folder / Numbered(0));
    EXPECT_TRUE(followed.CheckUntil({1, 1, 1}, "a file added, one removed and one replaced"));

    const std::vector<std::u16string> names = followed.Names();
    ASSERT_EQ(names.size(), 10000u);
    EXPECT_EQ(names[0], u"a_new.png");
    EXPECT_EQ(std::count(names.begin(), names.end(), FromUtf8(Numbered(5000))), 0);
    {
        std::lock_guard<std::mutex> guard(list.m_Lock);
        const FILEENTRY* replaced = list.GetAt(1);
        EXPECT_EQ(replaced->m_Path, FolderPath(folder) + FromUtf8(Numbered(0)));
        EXPECT_EQ(replaced->m_Done, 0);  // made again
    }
    EXPECT_EQ(follow.FullLooks(), 0);
}

// Without notification each look is a full one, and it still tells a file
// added, removed and replaced (by its time and size). The looks are paced:
// never sooner than the least gap (the strip's FolderTime) after the last.
TEST(FolderFollow, WithoutNotificationTheWholeFolderIsLookedAtPaced)
{
    CFakeClock clock;
    CTempFolder folder;
    ASSERT_TRUE(MakeLinkedFiles(folder, 30));
    FollowedList followed(folder, false);
    CFileList& list = followed.List();
    CFolderFollow& follow = followed.Follow();
    EXPECT_FALSE(follow.IsNotified());
    follow.SetLeastGap(700);
    EXPECT_FALSE(follow.HasNews());
    EXPECT_EQ(follow.Check(list).Added, 0);
    EXPECT_EQ(follow.FullLooks(), 0) << "a look before the least gap";
    // The first look learns each file's time and size.
    clock.Advance(700);
    EXPECT_TRUE(follow.HasNews());
    const FOLDERCHANGES first = follow.Check(list);
    EXPECT_EQ(first.Added + first.Removed + first.Changed, 0);
    EXPECT_EQ(follow.FullLooks(), 1);
    EXPECT_FALSE(follow.HasNews());

    ASSERT_TRUE(WriteImageFile(folder, "a_new.png", 16, 12, 0x00FF00));
    std::filesystem::remove(folder / Numbered(7));
    ASSERT_TRUE(WriteImageFile(folder, "r.png", 20, 12, 0xFF0000));  // another size
    std::filesystem::rename(folder / "r.png", folder / Numbered(3));
    clock.Advance(699);
    const FOLDERCHANGES early = follow.Check(list);
    EXPECT_EQ(early.Added + early.Removed + early.Changed, 0);
    EXPECT_EQ(follow.FullLooks(), 1);
    clock.Advance(1);
    const FOLDERCHANGES changes = follow.Check(list);
    EXPECT_EQ(changes.Added, 1);
    EXPECT_EQ(changes.Removed, 1);
    EXPECT_EQ(changes.Changed, 1);
    EXPECT_EQ(follow.FullLooks(), 2);
}

// Done when: lost notifications (the system's queue overflowed) lead to
// exactly one full look, however many overflows were told, and the files
// of the lost events reach the list by it; the notifications after it come
// by themselves again.
TEST(FolderFollow, AnOverflowOfTheQueueLeadsToOneFullLook)
{
    CTempFolder folder;
    ASSERT_TRUE(MakeLinkedFiles(folder, 20));
    FollowedList followed(folder, true);
    CFileList& list = followed.List();
    CFolderFollow& follow = followed.Follow();
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    follow.Notify().WatchEvents(ends[0]);
    const auto send = [&](uint32_t mask, const std::string& name) {
        // An event as the system writes it: the header, the name padded
        // with NULs to a multiple of 16 bytes.
        inotify_event event = {};
        event.wd = mask & IN_Q_OVERFLOW ? -1 : 1;
        event.mask = mask;
        event.len = name.empty() ? 0 : uint32_t((name.size() / 16 + 1) * 16);
        std::string bytes(reinterpret_cast<const char*>(&event), sizeof event);
        bytes += name;
        bytes.resize(sizeof event + event.len, '\0');
        return ::write(ends[1], bytes.data(), bytes.size()) == ssize_t(bytes.size());
    };
    ASSERT_TRUE(follow.IsNotified());
    EXPECT_EQ(follow.Check(list).Added, 0);
    ASSERT_EQ(follow.FullLooks(), 0);

    // A burst the queue could not hold: one file told, two lost, and the
    // overflow told twice.
    ASSERT_TRUE(WriteImageFile(folder, "told.png", 16, 12, 0x00FF00));
    ASSERT_TRUE(WriteImageFile(folder, "lost1.png", 16, 12, 0x00FF00));
    std::filesystem::remove(folder / Numbered(4));
    ASSERT_TRUE(send(IN_CLOSE_WRITE, "told.png"));
    ASSERT_TRUE(send(IN_Q_OVERFLOW, ""));
    ASSERT_TRUE(send(IN_Q_OVERFLOW, ""));
    follow.Collect();
    EXPECT_TRUE(follow.HasNews());
    const FOLDERCHANGES changes = follow.Check(list);
    EXPECT_EQ(follow.FullLooks(), 1) << "lost events and no full look";
    EXPECT_EQ(changes.Added, 2);
    EXPECT_EQ(changes.Removed, 1);
    for (int i = 0; i < 5; ++i) {
        const FOLDERCHANGES idle = follow.Check(list);
        EXPECT_EQ(idle.Added + idle.Removed + idle.Changed, 0);
    }
    EXPECT_EQ(follow.FullLooks(), 1) << "more than one full look for one overflow";

    // Told events come in by name again.
    ASSERT_TRUE(WriteImageFile(folder, "later.png", 16, 12, 0x00FF00));
    ASSERT_TRUE(send(IN_CLOSE_WRITE, "later.png"));
    EXPECT_EQ(follow.Check(list).Added, 1);
    EXPECT_EQ(follow.FullLooks(), 1);
    ::close(ends[1]);
}

// A folder that is missing, is a file, or refuses its listing is said so
// and has no files; once it can be read its files come in at the next look,
// with the thumbnails its cache holds (none made again).
TEST(FolderFollow, AFolderThatCannotBeReadIsToldAndFillsOnceItCan)
{
    namespace fs = std::filesystem;
    struct CASE {
        const char* what;
        FOLDERACCESS access;
        std::function<void(const std::string&)> spoil;
        // Brings the folder made elsewhere into place: moved whole, so that
        // its pictures stay the files its cache was made from.
        std::function<void(const std::string& path, const std::string& made)> mend;
    };
    std::vector<CASE> cases = {
        {"missing", FOLDER_MISSING, [](const std::string&) {},
         [](const std::string& path, const std::string& made) { fs::rename(made, path); }},
        {"a file", FOLDER_MISSING, [](const std::string& path) { WriteFileBytes(path, "x"); },
         [](const std::string& path, const std::string& made) {
             fs::remove(path);
             fs::rename(made, path);
         }},
    };
    // Root reads every folder whatever its mode.
    if (::geteuid() != 0)
        cases.push_back({"refused", FOLDER_UNREADABLE,
                         [](const std::string& path) {
                             fs::create_directory(path);
                             fs::permissions(path, fs::perms::none);
                         },
                         [](const std::string& path, const std::string& made) {
                             fs::permissions(path, fs::perms::owner_all);
                             fs::remove(path);
                             fs::rename(made, path);
                         }});
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder's pictures with their cache, made elsewhere.
        CTempFolder made;
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(WriteImageFile(made, Numbered(i), 32, 24, 0x203040u));
        {
            FollowedList built(made, false);
            while (built.List().BuildNextThumbnail(false)) {
            }
        }
        CTempFolder base;
        const std::string path = base / "shots";
        c.spoil(path);
        CFileList list;
        list.m_ThumbWidth = 140;
        list.m_ThumbHeight = 105;
        CFolderFollow follow;
        follow.SetLeastGap(0);
        const std::u16string folder = FromUtf8(path + "/");
        follow.Start(folder);
        EXPECT_EQ(follow.Access(), c.access);
        list.OpenCache(folder + u"ThumbNail");
        list.ScanFolder(folder);
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(follow.Check(list).Added, 0);
        EXPECT_EQ(follow.Access(), c.access);

        c.mend(path, made.Path());
        ASSERT_TRUE(Await([&] { return follow.Check(list).Added == 3; }, "the folder's pictures"));
        EXPECT_EQ(follow.Access(), FOLDER_READABLE);
        list.SortAndRenumber();
        bool fromFile = false;
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(list.BuildNextThumbnail(false, &fromFile), nullptr);
            EXPECT_FALSE(fromFile) << i << ": made again, though the folder's cache holds it";
        }
        EXPECT_EQ(list.BuildNextThumbnail(false), nullptr);
    }
}

// A watch that ends (the folder moved away) falls back to full looks, which
// empty the list, and watches again once the folder is back.
TEST(FolderFollow, ALostWatchFallsBackToFullLooksAndWatchesAgain)
{
    CTempFolder base;
    const std::string path = base / "shots";
    std::filesystem::create_directory(path);
    for (int i = 0; i < 3; ++i)
        WriteFileBytes(path + "/" + Numbered(i), "x");
    CFileList list;
    CFolderFollow follow;
    const std::u16string folder = FromUtf8(path + "/");
    follow.Start(folder);
    list.ScanFolder(folder);
    list.SortAndRenumber();
    ASSERT_TRUE(follow.IsNotified());

    std::filesystem::rename(path, base / "elsewhere");
    FOLDERCHANGES seen;
    ASSERT_TRUE(Await(
        [&] {
            seen.Removed += follow.Check(list).Removed;
            return seen.Removed == 3;
        },
        "the files of the folder moved away removed"));
    EXPECT_GE(follow.FullLooks(), 1);

    std::filesystem::rename(base / "elsewhere", path);
    ASSERT_TRUE(Await(
        [&] {
            seen.Added += follow.Check(list).Added;
            return seen.Added == 3;
        },
        "the folder's files back"));
    EXPECT_TRUE(follow.IsNotified());
    const int64_t looks = follow.FullLooks();
    WriteFileBytes(path + "/" + Numbered(9), "x");
    ASSERT_TRUE(Await([&] { return follow.Check(list).Added == 1; }, "a file added by notification"));
    EXPECT_EQ(follow.FullLooks(), looks);
}

// With notification, the full look that catches what it might miss comes
// once a minute.
TEST(FolderFollow, SafetyLookComesAfterAMinute)
{
    CFakeClock clock;
    CTempFolder folder;
    ASSERT_TRUE(MakeLinkedFiles(folder, 5));
    {
        FollowedList followed(folder, true);
        followed.Follow().Check(followed.List());
        clock.Advance(59999);
        followed.Follow().Check(followed.List());
        EXPECT_EQ(followed.Follow().FullLooks(), 0);
        clock.Advance(1);
        followed.Follow().Check(followed.List());
        EXPECT_EQ(followed.Follow().FullLooks(), 1);
        followed.Follow().Check(followed.List());
        EXPECT_EQ(followed.Follow().FullLooks(), 1);
    }
}
