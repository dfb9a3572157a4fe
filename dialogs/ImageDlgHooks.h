#pragma once
// The dialogs the image windows open from below: the text dialog of a text
// object and the profile window of a profile line. The main window installs
// them once.
void InstallImageDlgHooks();
