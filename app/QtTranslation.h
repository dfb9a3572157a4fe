#pragma once
// Qt's own texts (the standard buttons of message boxes and dialogs, the
// file and folder dialogs, the context menus of edit fields) in the
// program's language: Qt's Japanese translation, from the folder Qt keeps
// its translations in, while the program runs in Japanese; Qt's English
// texts otherwise. The default locale follows the language too, so that
// what Qt writes by it (the file types the file dialogs list) does. The
// names of folders and the like in Qt's file lists come in Japanese from
// the program itself (CQtFileTypeTexts), whatever Qt's translation holds.
#include <QLocale>
#include <QString>
#include <cstdint>
#include <memory>

class CQtFileTypeTexts;
class QTranslator;

class CQtTranslation {
public:
    CQtTranslation();
    ~CQtTranslation();
    CQtTranslation(const CQtTranslation&) = delete;
    CQtTranslation& operator=(const CQtTranslation&) = delete;

    // Puts Qt's texts in language (LANGUAGE_JAPANESE or LANGUAGE_ENGLISH):
    // makes its locale the default, and installs Qt's Japanese translation
    // with the program's names of file types over it into the application,
    // or takes installed ones away. True when Qt's texts are in that language
    // afterwards; false when the Japanese translation cannot be loaded
    // (Qt's texts then stay English) or no application object exists yet.
    bool Apply(int32_t language);

    // The Japanese translation's file: qtbase_ja.qm in Qt's translations
    // folder.
    static QString JapaneseFile();
    // The locale of a language: Japanese in Japan, English in the United
    // States.
    static QLocale ProgramLocale(int32_t language);

private:
    void Remove();

    std::unique_ptr<QTranslator> m_Translator;
    std::unique_ptr<CQtFileTypeTexts> m_FileTypeTexts;
};
