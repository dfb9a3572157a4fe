#pragma once
// The English texts of a walk through the Japanese program: a text that the
// English program shows in the same place, or anywhere in the same walk
// (Qt's own English texts among them), unless each of its words in Latin
// letters is a name or unit the Japanese program shows as it is, or it is
// a file name or path, or the whole text is one the Japanese program shows
// in English on purpose, or its place holds names the user or the system
// gave (the tables in EnglishTexts.cpp, each entry with its reason).
#include "tests/e2e/WindowWalk.h"

#include <QString>
#include <vector>

namespace zmtest {

// "<key>: <text>" of each English text of japanese.
std::vector<std::string> EnglishTexts(const WINDOWREADING& japanese, const WINDOWREADING& english);

// Whether the text at key (as WINDOWREADING keys it) stays as it is in the
// Japanese program.
bool AllowedInJapanese(const QString& key, const QString& text);

}  // namespace zmtest
