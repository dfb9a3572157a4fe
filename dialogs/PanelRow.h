#pragma once
// Builds a row of a parameter panel: a label, then a slider, a number edit
// and a spin button with consecutive ids, placed in dialog units from the
// row's top.
#include <QString>

class QWidget;

// The row's controls on panel at top y (dialog units): label from x 10,
// slider from 52, edit and spin at the right. labelId -1 names no label.
void AddPanelRow(QWidget* panel, const QString& label, int labelId, int sliderId, int y);
