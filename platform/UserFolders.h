#pragma once
// The user's folders: application data ($XDG_CONFIG_HOME), documents (the XDG
// documents folder), the per-user runtime folder ($XDG_RUNTIME_DIR when it is
// a folder of this user that can be written, else /tmp), and the program's
// own folder (the folder of the executable). Paths carry no trailing
// separator.
#include <string>

std::u16string GetAppDataFolder();
// The user's data folder: $XDG_DATA_HOME, else ~/.local/share.
std::u16string GetDataFolder();
std::u16string GetDocumentsFolder();
std::u16string GetRuntimeFolder();
std::u16string GetProgramFolder();
// Full path of the executable.
std::u16string GetProgramPath();

// The documents folder named in a user-dirs.dirs text, with $HOME expanded;
// empty when the text names none.
std::string ParseDocumentsDir(const std::string& userDirs, const std::string& home);
