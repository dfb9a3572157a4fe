#pragma once
// Where the settings file lives: "ZorMeasure.ini" in "Zorvik/ZorMeasure-InGaAs/"
// of the user's application-data folder, or, when that folder cannot be made,
// in the program's folder with ".ini" appended once more. Folders end with '/'.
#include <string>
#include <string_view>

struct SETTINGSPATHS {
    std::u16string IniPath;
    std::u16string DataFolder;       // folder of the settings and cross-line files
    std::u16string DocumentsFolder;  // folder under which the image folders lie
};

// Makes "Zorvik/ZorMeasure-InGaAs/" exist in the application-data and the
// documents folder; a folder that cannot be made (or whose path is longer
// than a path buffer holds) falls back to the program folder.
SETTINGSPATHS FindSettingsPaths(std::u16string_view appData, std::u16string_view documents,
                                std::u16string_view programFolder);

// When no file exists at iniPath, moves a "ZorMeasure.ini" from the program
// folder there (copied without overwriting, then deleted). True when moved;
// a file that cannot be copied stays where it is.
bool MoveOldSettingsFile(std::u16string_view iniPath, std::u16string_view programFolder);
