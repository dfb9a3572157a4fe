#pragma once
// Shell helpers, made on the stack for one use: a folder path with its missing
// parents, the folder browser, and the standard open and save dialogs.
// Results go back through the caller's path buffer (260 units).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

class QFileDialog;
class QWidget;

class CFileUtil {
public:
    // 1 when the folder exists afterwards (it was there, or it was made with
    // any missing parents); 0 when a level could not be made or the path is
    // longer than a path buffer holds (259 units). Both '/' and '\' separate
    // levels.
    int CreateDirectoryPath(const char16_t* path);

    // 1 when the user chose a folder; its path goes to path. On cancel, or
    // when the chosen path does not fit path, path receives the start folder
    // (the current folder when path was empty).
    int BrowseForFolder(QWidget* owner, char16_t* path, int pathLength, int newStyle);

    // 1 when the user confirmed a file, whose path then goes to path (which
    // is left alone otherwise); 0 as well when that path does not fit the
    // 260-unit buffer. The save form (open 0) is the program's save dialog
    // (CSaveFileDialog): a name without an extension gets defaultExtension
    // (may be null). filter is a list of description and pattern
    // pairs, each ended by a null unit, the list ended by one more.
    int FileDialog(QWidget* owner, char16_t* path, const char16_t* title, const char16_t* filter, int open,
                   const char16_t* defaultExtension);

    // A filter list from a text whose parts are each ended by '|' (the
    // form the string table keeps them in): each part ended by a null unit,
    // the list by one more.
    static std::u16string FilterFromText(std::u16string text);

    // The file types of a filter list as every file dialog of the program
    // shows and matches them: "description (*.a *.b)" for each pair. A
    // description that already ends in its patterns is shown as it is, so
    // that each type names its patterns once.
    static QStringList NameFilters(const char16_t* filter);
    // The same from a text in the string table's form (see FilterFromText).
    static QStringList NameFiltersFromText(const QString& text);

    // Qt's own dialog (whose texts follow the program's language, where the
    // desktop's would follow the system's), its list of files with sizes and
    // dates in the program's language too, and shown whole.
    static void ShowInProgramLanguage(QFileDialog& dialog);

    // Readies a file dialog of the program: shown in the program's language
    // (above), the file types filters with type selected (1-based) chosen,
    // and the proposed path: a folder is opened; of a file, its folder is
    // opened and its name proposed as it is.
    static void PrepareDialog(QFileDialog& dialog, const QStringList& filters, int32_t selected,
                              const QString& proposed);
};
