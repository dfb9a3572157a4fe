#include "app/FileUtil.h"

#include "app/FileDialogModel.h"
#include "app/LanguageChoice.h"
#include "app/SaveFileDialog.h"
#include "app/ZurazuzApp.h"
#include "platform/FocusReturn.h"
#include "platform/WideText.h"
#include "platform/WinTypes.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

QString ToQString(const char16_t* text, size_t cap = MAX_PATH)
{
    return text ? QString::fromUtf16(text, qsizetype(TextLength(text, cap))) : QString();
}

void ToBuffer(char16_t* dst, size_t cap, const QString& text)
{
    CopyText(dst, cap, std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())));
}

// A text of length units fits a buffer of cap units with its terminator.
bool FitsPathBuffer(size_t length, size_t cap)
{
    return length < cap;
}

// One file type as Qt's file dialogs take it: Qt reads the patterns from the
// last parentheses, separated by spaces.
QString NameFilter(const QString& description, const QString& pattern)
{
    QString patterns = pattern;
    patterns.replace(u';', u' ');
    const QString shown = u'(' + patterns + u')';
    if (description.endsWith(shown))
        return description;
    const QString listed = u'(' + pattern + u')';
    if (description.endsWith(listed))
        return description.chopped(listed.size()) + shown;
    return description + u' ' + shown;
}

// The list of places beside the folder view is at least as wide as its
// widest entry, which Qt's first layout of the dialog cuts short.
void WidenPlaces(QFileDialog& dialog)
{
    auto* places = dialog.findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
    if (!places || !places->model())
        return;
    int widest = 0;
    for (int row = 0; row < places->model()->rowCount(); ++row)
        widest = std::max(widest, places->sizeHintForIndex(places->model()->index(row, 0)).width());
    places->setMinimumWidth(widest + 2 * places->frameWidth());
}

// The size, type and date of each file are shown whole.
void FitListColumns(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!list)
        return;
    // The names take the width the other columns leave.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    for (const int column : {CFileDialogModel::SIZE_COLUMN, CFileDialogModel::TYPE_COLUMN, CFileDialogModel::DATE_COLUMN})
        list->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    // Wide enough for a name beside them at first.
    const int wide = dialog.logicalDpiX() * 8;
    if (dialog.width() < wide)
        dialog.resize(wide, dialog.height());
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

bool MakeFolder(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::create_directory(path, ec) || IsFolder(path);
}

}  // namespace

int CFileUtil::CreateDirectoryPath(const char16_t* path)
{
    // A path longer than a path buffer holds is refused whole, never made
    // cut short.
    const size_t length = TextLength(path, MAX_PATH);
    if (length == 0 || !FitsPathBuffer(length, MAX_PATH))
        return 0;
    std::string text = ToUtf8(std::u16string_view(path, length));
    for (char& c : text)
        if (c == '\\')
            c = '/';
    if (MakeFolder(text))
        return 1;
    // Walk down from the root, making each missing level.
    std::filesystem::path level = text[0] == '/' ? std::filesystem::path("/") : std::filesystem::path();
    size_t pos = 0;
    while (pos < text.size()) {
        size_t next = text.find('/', pos);
        if (next == std::string::npos)
            next = text.size();
        if (next > pos) {
            level /= text.substr(pos, next - pos);
            if (!IsFolder(level) && !MakeFolder(level))
                return 0;
        }
        pos = next + 1;
    }
    return IsFolder(text) ? 1 : 0;
}

int CFileUtil::BrowseForFolder(QWidget* owner, char16_t* path, int pathLength, int /*newStyle*/)
{
    const size_t cap = pathLength > 0 ? size_t(pathLength) : size_t(MAX_PATH);
    QString start = path ? ToQString(path, cap) : QString();
    if (start.isEmpty())
        start = QDir::currentPath();
    const QString title = theApp.m_Language == LANGUAGE_JAPANESE ? QString::fromUtf8("フォルダを選択して下さい")
                                                                 : QString("Select folder");
    QFileDialog dialog(owner, title, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    ShowInProgramLanguage(dialog);
    QString chosen;
    const CFocusReturn keyboard(owner);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = QDir::toNativeSeparators(dialog.selectedFiles().first());
    // A folder whose path does not fit the caller's buffer counts as not
    // chosen: its path cut short would name another folder.
    if (!FitsPathBuffer(size_t(chosen.size()), cap))
        chosen.clear();
    if (path)
        ToBuffer(path, cap, chosen.isEmpty() ? start : chosen);
    return chosen.isEmpty() ? 0 : 1;
}

QStringList CFileUtil::NameFilters(const char16_t* filter)
{
    QStringList filters;
    for (const char16_t* p = filter; p && *p;) {
        const QString description = QString::fromUtf16(p);
        p += description.size() + 1;
        if (!*p)
            break;
        const QString pattern = QString::fromUtf16(p);
        p += pattern.size() + 1;
        filters << NameFilter(description, pattern);
    }
    return filters;
}

QStringList CFileUtil::NameFiltersFromText(const QString& text)
{
    return NameFilters(FilterFromText(text.toStdU16String()).c_str());
}

int CFileUtil::FileDialog(QWidget* owner, char16_t* path, const char16_t* title, const char16_t* filter, int open,
                          const char16_t* defaultExtension)
{
    const QString proposed = path ? ToQString(path) : QString();
    QString chosen;
    if (open) {
        QFileDialog dialog(owner, ToQString(title));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        PrepareDialog(dialog, NameFilters(filter), 1, proposed);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (defaultExtension && *defaultExtension)
            dialog.setDefaultSuffix(ToQString(defaultExtension));
        const CFocusReturn keyboard(owner);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 0;
        chosen = dialog.selectedFiles().first();
    } else {
        // A save over an existing file asks first (Qt's default).
        CSaveFileDialog dialog(owner, ToQString(title), NameFilters(filter), 1, proposed,
                               ToQString(defaultExtension));
        if (!dialog.Run())
            return 0;
        chosen = QString::fromStdU16String(dialog.ChosenPath());
    }
    // A path that does not fit the caller's buffer fails as the dialog does
    // with too small a buffer; cut short it would name another file.
    if (!FitsPathBuffer(size_t(chosen.size()), MAX_PATH))
        return 0;
    if (path)
        ToBuffer(path, MAX_PATH, chosen);
    return 1;
}

void CFileUtil::ShowInProgramLanguage(QFileDialog& dialog)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new CFileDialogModel(&dialog));
    WidenPlaces(dialog);
    FitListColumns(dialog);
}

void CFileUtil::PrepareDialog(QFileDialog& dialog, const QStringList& filters, int32_t selected,
                              const QString& proposed)
{
    ShowInProgramLanguage(dialog);
    dialog.setNameFilters(filters);
    if (selected >= 1 && selected <= filters.size())
        dialog.selectNameFilter(filters[selected - 1]);
    if (proposed.isEmpty())
        return;
    const QFileInfo info(proposed);
    if (info.isDir()) {
        dialog.setDirectory(proposed);
        return;
    }
    if (!info.path().isEmpty() && info.path() != ".")
        dialog.setDirectory(info.path());
    dialog.selectFile(info.fileName());
}

std::u16string CFileUtil::FilterFromText(std::u16string text)
{
    for (char16_t& c : text)
        if (c == u'|')
            c = u'\0';
    if (text.empty() || text.back() != u'\0')
        text.push_back(u'\0');
    text.push_back(u'\0');
    return text;
}
