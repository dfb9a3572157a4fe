#pragma once
// The save-file dialog of the control panel: a title, filters in the
// "name|pattern|...||" form, overwrite confirmed. Tests answer it.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// On OK: the chosen path and the 1-based index of the chosen filter.
bool RunSaveFileDialog(QWidget* owner, const QString& title, const QString& filters, std::u16string& path,
                       int32_t& filterIndex, const QString& initialName = {});

// A test's answer: false for Cancel, else the path and filter index.
using SaveFileAnswerer = std::function<bool(std::u16string& path, int32_t& filterIndex)>;
void SetSaveFileAnswerer(SaveFileAnswerer answerer);
