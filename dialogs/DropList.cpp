/*
 * Builds combo boxes named by id and selects their entries by text.
 */
#include "dialogs/DropList.h"

#include <QComboBox>

QComboBox* MakeDropList(QWidget* parent, int id, const QStringList& entries)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::number(id));
    list->addItems(entries);
    // Adding items to an empty combo box selects the first, so the selection is cleared last.
    list->setCurrentIndex(-1);
    return list;
}

bool SelectDropEntry(QComboBox* list, const QString& text)
{
    const int index = list->findText(text, Qt::MatchExactly);
    if (index < 0)
        return false;
    list->setCurrentIndex(index);
    return true;
}
