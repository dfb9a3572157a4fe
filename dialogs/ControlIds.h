#pragma once
// Controls of a dialog named by their ids, handled as a group.
#include <initializer_list>

class QWidget;

// Enables or disables each child of parent whose id is listed; ids naming
// no control are skipped.
void EnableControlIds(QWidget* parent, std::initializer_list<int> ids, bool enable);
