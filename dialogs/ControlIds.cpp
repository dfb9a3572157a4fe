/*
 * Finds child widgets by object name, the id in decimal, and enables or disables them.
 */
#include "dialogs/ControlIds.h"

#include <QWidget>

void EnableControlIds(QWidget* parent, std::initializer_list<int> ids, bool enable)
{
    for (int id : ids)
        if (auto* control = parent->findChild<QWidget*>(QString::number(id)))
            control->setEnabled(enable);
}
