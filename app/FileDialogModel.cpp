/*
 * Rewrites the display text of the size and date columns in the default locale and passes the rest
 * to the proxy base class.
 */
#include "app/FileDialogModel.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

QVariant CFileDialogModel::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    const bool shown = role == Qt::DisplayRole
                       && (index.column() == SIZE_COLUMN || index.column() == DATE_COLUMN);
    if (!files || !shown)
        return QSortFilterProxyModel::data(index, role);
    // The index belongs to the proxy, while isDir, size and lastModified expect one of the source
    // model.
    const QModelIndex file = mapToSource(index);
    // A folder's size stays as Qt shows it (blank).
    if (index.column() == SIZE_COLUMN)
        return files->isDir(file) ? QSortFilterProxyModel::data(index, role)
                                  : QVariant(QLocale().formattedDataSize(files->size(file)));
    return QLocale().toString(files->lastModified(file), QLocale::ShortFormat);
}
