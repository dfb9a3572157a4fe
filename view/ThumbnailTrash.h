#pragma once
// Moving files to the user's trash (the freedesktop.org trash: the file goes
// to Trash/files, a .trashinfo record to Trash/info), where the user can
// restore them.
#include <string_view>

// True when the file now lies in a trash folder. Qt's mover puts a file
// into the working folder when the data home ($XDG_DATA_HOME, default
// ~/.local/share) does not exist, and still answers success; so the data
// home is made first (0700, as the base-directory rules ask), and a file
// that lands anywhere but an absolute trash path is put back and counts as
// not moved.
bool MoveFileToTrash(std::u16string_view path);
