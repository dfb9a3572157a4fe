/*
 * Keeps the confirmed path in step with the file type chosen in the list. FollowChosenType turns
 * the selected filter into the default suffix, and ChosenPath applies it to a name without a dot.
 * Run, accept and ChosenType all take the path from ChosenPath, so AcceptsPath judges the name
 * with its extension already added.
 */
#include "app/SaveFileDialog.h"

#include "app/FileUtil.h"
#include "platform/FocusReturn.h"

#include <QFileInfo>
#include <QLineEdit>

namespace {

// The patterns of a type as the list shows it: the words inside its last
// parentheses.
QStringList TypePatterns(const QString& filter)
{
    // Only the last pair counts, so a description may hold parentheses of its own: "Raw (16 bit)
    // (*.raw *.bin)" gives "*.raw" and "*.bin".
    const qsizetype open = filter.lastIndexOf(u'(');
    const qsizetype close = filter.lastIndexOf(u')');
    if (open < 0 || close < open)
        return {};
    return filter.mid(open + 1, close - open - 1).split(u' ', Qt::SkipEmptyParts);
}

// Whether a type's pattern takes a file of this extension (without its dot).
bool PatternTakes(const QString& pattern, const QString& extension)
{
    if (pattern == u"*" || pattern == u"*.*")
        return true;
    return pattern.startsWith(u"*.") && pattern.mid(2).compare(extension, Qt::CaseInsensitive) == 0;
}

bool TypeTakes(const QString& filter, const QString& extension)
{
    for (const QString& pattern : TypePatterns(filter))
        if (PatternTakes(pattern, extension))
            return true;
    return false;
}

}  // namespace

std::function<bool(CSaveFileDialog&)> CSaveFileDialog::s_TestAnswer;

CSaveFileDialog::CSaveFileDialog(QWidget* owner, const QString& title, const QStringList& filters, int32_t selected,
                                 const QString& proposed, const QString& defaultExtension)
    : QFileDialog(owner, title), m_Filters(filters), m_DefaultExtension(defaultExtension)
{
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    CFileUtil::PrepareDialog(*this, m_Filters, selected, proposed);
    FollowChosenType();
    // At once, so that the file a typed name completes to is of that type.
    connect(this, &QFileDialog::filterSelected, this, [this] { FollowChosenType(); });
}

bool CSaveFileDialog::Run()
{
    if (!s_TestAnswer) {
        const CFocusReturn keyboard(parentWidget());
        return exec() == QDialog::Accepted && !ChosenPath().empty();
    }
    // Cleared first, so that an Accepted left by an earlier run cannot pass for this one's answer.
    setResult(QDialog::Rejected);
    if (!s_TestAnswer(*this))
        return false;
    // Skipped when the callback has already accepted the dialog. When accept refuses the name, the
    // result stays Rejected and Run answers false.
    if (result() != QDialog::Accepted)
        accept();
    return result() == QDialog::Accepted && !ChosenPath().empty();
}

void CSaveFileDialog::FollowChosenType()
{
    const QString extension = TypeExtension(selectedNameFilter());
    setDefaultSuffix(extension.isEmpty() ? m_DefaultExtension : extension);
}

std::u16string CSaveFileDialog::ChosenPath()
{
    // Repeated here because filterSelected reports the user's choice, while the type may also have
    // been set by code.
    FollowChosenType();
    const QStringList files = selectedFiles();
    if (files.isEmpty())
        return {};
    // Qt leaves the extension off a name that is a folder's in the program's
    // working folder, not only in the dialog's: the name is looked at here
    // again, where it is.
    QString path = files.front();
    const QFileInfo file(path);
    // Any dot counts as an extension: with the suffix "bmp", "shot" becomes "shot.bmp" but
    // "shot.v2" stays as it is. A folder keeps its bare name, so that accept can still recognise
    // it.
    if (!defaultSuffix().isEmpty() && !file.isDir() && !file.fileName().contains(u'.'))
        path += u'.' + defaultSuffix();
    return path.toStdU16String();
}

int32_t CSaveFileDialog::SelectedType() const
{
    // A filter that is not in the list gives -1 from indexOf, and so 0 here.
    return int32_t(m_Filters.indexOf(selectedNameFilter())) + 1;
}

int32_t CSaveFileDialog::ChosenType()
{
    const int32_t chosen = SelectedType();
    // 0 means that the name has no extension or that no type takes it; the list's choice then
    // stands.
    const int32_t written = TypeOfName(m_Filters, QString::fromStdU16String(ChosenPath()), chosen);
    return written ? written : chosen;
}

int32_t CSaveFileDialog::TypeOfName(const QStringList& filters, const QString& name, int32_t preferred)
{
    const QString fileName = QFileInfo(name).fileName();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0)
        return 0;
    const QString extension = fileName.mid(dot + 1);
    // Tried before the search because several types may share an extension, and the first of them
    // would otherwise win. The range check also lets 0, no type chosen, fall through.
    if (preferred >= 1 && preferred <= filters.size() && TypeTakes(filters[preferred - 1], extension))
        return preferred;
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (TypeTakes(filters[i], extension))
            return int32_t(i + 1);
    return 0;
}

QString CSaveFileDialog::TypeExtension(const QString& filter)
{
    const QStringList patterns = TypePatterns(filter);
    if (patterns.size() != 1 || !patterns[0].startsWith(u"*."))
        return {};
    const QString extension = patterns[0].mid(2);
    // "*.*" leaves "*" and "*.tar.gz" leaves "tar.gz"; neither is a single plain extension, so
    // FollowChosenType falls back to m_DefaultExtension.
    return extension.contains(u'*') || extension.contains(u'?') || extension.contains(u'.') ? QString() : extension;
}

QString CSaveFileDialog::FileNameText() const
{
    const auto* edit = findChild<QLineEdit*>("fileNameEdit");
    return edit ? edit->text() : QString();
}

void CSaveFileDialog::SetFileNameText(const QString& name)
{
    if (auto* edit = findChild<QLineEdit*>("fileNameEdit"))
        edit->setText(name);
}

bool CSaveFileDialog::AcceptsPath(const QString&)
{
    return true;
}

void CSaveFileDialog::accept()
{
    // The refusal has to come before QFileDialog::accept, which asks about replacing an existing
    // file; a refused name never gets that far.
    const QString path = QString::fromStdU16String(ChosenPath());
    // A folder's name opens that folder, as the dialog does.
    if (!path.isEmpty() && !QFileInfo(path).isDir() && !AcceptsPath(path))
        return;
    QFileDialog::accept();
}
