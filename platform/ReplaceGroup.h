#pragma once
// Files replaced together: while a group is open on a thread, each
// replacement committed on that thread (CFileReplacement, and through it
// WriteFileAtomic and the image writers) and each AppendFileChecked waits in
// the group, and only the group's Commit puts them all in place. A save that
// fails part way thus leaves every old file as it was.
#include <string>
#include <string_view>
#include <vector>

class CReplaceGroup {
public:
    // Opens the group on this thread (groups do not nest: an inner one
    // stays unused). With durable each file is flushed to disk before it
    // takes its name.
    explicit CReplaceGroup(bool durable);
    CReplaceGroup(const CReplaceGroup&) = delete;
    CReplaceGroup& operator=(const CReplaceGroup&) = delete;
    // Closes the group and removes every new file it still holds.
    ~CReplaceGroup();

    // The group open on this thread, or null.
    static CReplaceGroup* Current();

    // Takes a finished new file that is to replace target.
    void Hold(std::string temporary, std::string target);
    // Adds data to the end of the new file that is to replace path: the one
    // the group holds, else a new one made as a copy of the old file (empty
    // when there is none). False on any failure.
    bool Append(const std::string& path, std::string_view data);
    // Puts the files in place in the order they were handed in; false when
    // one could not be (those after it are removed, the old ones stay).
    bool Commit();

private:
    struct ENTRY {
        std::string temporary;
        std::string target;
    };
    const ENTRY* Find(const std::string& target) const;
    bool StartCopy(const std::string& path);

    std::vector<ENTRY> m_Entries;
    bool m_Durable;
    bool m_Active;  // false for an inner group
};
