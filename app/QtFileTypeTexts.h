#pragma once
// The names Qt's file lists give what is not a file of a known type (a
// folder, a drive, a link to nothing, anything else) in Japanese, for the
// program running in Japanese. Qt asks its translations for them in a
// context of their own, which Qt's Japanese translation may lack: then
// every folder of a file list would read "Folder". Installed after that
// translation, this answers first, whatever the translation holds.
#include <QTranslator>

class CQtFileTypeTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    // The Japanese name of sourceText in Qt's context of file type names;
    // a null text for every other text, which Qt then looks up elsewhere.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
