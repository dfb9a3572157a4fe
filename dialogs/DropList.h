#pragma once
// Drop-down lists of the parameter panels, named by their ids.
#include <QStringList>

class QComboBox;
class QWidget;

// A drop-down list holding `entries`, nothing selected.
QComboBox* MakeDropList(QWidget* parent, int id, const QStringList& entries);
// Selects the entry showing `text`; false (selection unchanged) when none does.
bool SelectDropEntry(QComboBox* list, const QString& text);
