/*
 * Trashes one file through Qt, after making the data home, and judges success by where the file
 * landed, not by Qt's answer alone.
 */
#include "view/ThumbnailTrash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <string>
#include <sys/stat.h>

namespace {

// Makes every missing level of an absolute folder with mode 0700.
void MakePrivateFolders(const QString& folder)
{
    // The loop below builds from the root, so a relative folder would end up there.
    if (!QDir::isAbsolutePath(folder))
        return;
    const QStringList parts = QDir::cleanPath(folder).split(u'/', Qt::SkipEmptyParts);
    QString path;
    for (const QString& part : parts) {
        // On a level that exists mkdir just fails and leaves its mode alone.
        path += u'/' + part;
        ::mkdir(QFile::encodeName(path).constData(), 0700);
    }
}

}  // namespace

bool MoveFileToTrash(std::u16string_view path)
{
    const QString source = QString::fromStdU16String(std::u16string(path));
    MakePrivateFolders(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString where;
    if (!QFile::moveToTrash(source, &where))
        return false;
    if (QDir::isAbsolutePath(where))
        return true;
    // Put back what went astray, with its record.
    const QFileInfo moved(QDir::current().absoluteFilePath(where));
    // QFile::rename does not overwrite, and the record is removed only once the file is back:
    // files/a.jpg pairs with info/a.jpg.trashinfo.
    if (QFile::rename(moved.absoluteFilePath(), source))
        QFile::remove(QDir(moved.absolutePath() + QStringLiteral("/../info")).absoluteFilePath(
            moved.fileName() + QStringLiteral(".trashinfo")));
    return false;
}
