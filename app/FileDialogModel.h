#pragma once
// What the file dialogs of the program list, with the sizes and dates in
// the program's language: Qt's file model writes them in the system's
// locale, whatever language the program runs in. The type names follow
// the program's language through the default locale, and a folder's
// through Qt's translation (both CQtTranslation).
#include <QSortFilterProxyModel>

class CFileDialogModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The columns of Qt's file model.
    static constexpr int SIZE_COLUMN = 1;
    static constexpr int TYPE_COLUMN = 2;
    static constexpr int DATE_COLUMN = 3;
};
