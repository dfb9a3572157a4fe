#pragma once
// The English texts of a walk through the Japanese program: a text that
// holds a word in Latin letters, or that the English program shows in the
// same place or anywhere in the same walk (Qt's own English texts among
// them), unless each of its words in Latin letters is a name or unit the
// Japanese program shows as it is, or it is a file name or path, or the
// whole text is one the Japanese program shows in English on purpose, or its
// place holds names the user or the system gave. Marks that are no words
// (the access key of a label, a menu item's shortcut, a file type's pattern)
// are left out first. The tables in EnglishTexts.cpp give each entry's reason.
#include "tests/e2e/WindowWalk.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace zmtest {

// "<key>: <text>" of each English text of japanese, with the words that
// make it English, or what the English program shows the same.
std::vector<std::string> EnglishTexts(const WINDOWREADING& japanese, const WINDOWREADING& english);

// The words in Latin letters of the text at key (as WINDOWREADING keys it)
// that the Japanese program may not show; none when the text stays as it is
// in the Japanese program.
QStringList EnglishWords(const QString& key, const QString& text);

}  // namespace zmtest
