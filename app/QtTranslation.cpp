/*
 * Switches Qt's texts by clearing first and then building up: Apply removes what an earlier call
 * installed, sets the default locale, and for Japanese installs two translators in turn. A member
 * pointer is set only once its translator is installed, so Remove can take a non-null one as
 * installed. When Apply returns false, both pointers are null but the new default locale stays in
 * force.
 */
#include "app/QtTranslation.h"

#include "app/LanguageChoice.h"
#include "app/QtFileTypeTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

CQtTranslation::CQtTranslation() = default;

CQtTranslation::~CQtTranslation()
{
    Remove();
}

QString CQtTranslation::JapaneseFile()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ja.qm");
}

void CQtTranslation::Remove()
{
    // The application keeps plain pointers to its translators, so they are taken out of it before
    // the resets below free them.
    if (QCoreApplication::instance()) {
        if (m_FileTypeTexts)
            QCoreApplication::removeTranslator(m_FileTypeTexts.get());
        if (m_Translator)
            QCoreApplication::removeTranslator(m_Translator.get());
    }
    m_FileTypeTexts.reset();
    m_Translator.reset();
}

QLocale CQtTranslation::ProgramLocale(int32_t language)
{
    return language == LANGUAGE_JAPANESE ? QLocale(QLocale::Japanese, QLocale::Japan)
                                         : QLocale(QLocale::English, QLocale::UnitedStates);
}

bool CQtTranslation::Apply(int32_t language)
{
    Remove();
    QLocale::setDefault(ProgramLocale(language));
    if (language != LANGUAGE_JAPANESE)
        return true;
    if (!QCoreApplication::instance())
        return false;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(JapaneseFile())) {
        std::fprintf(stderr, "CQtTranslation::Apply: %s could not be loaded; Qt's own texts stay English\n",
                     qPrintable(JapaneseFile()));
        return false;
    }
    if (!QCoreApplication::installTranslator(translator.get()))
        return false;
    m_Translator = std::move(translator);
    // Installed last, it is asked first.
    auto fileTypes = std::make_unique<CQtFileTypeTexts>();
    // A failure here only drops the file type names; Qt's own translation is already in place, so
    // the result is still true.
    if (QCoreApplication::installTranslator(fileTypes.get()))
        m_FileTypeTexts = std::move(fileTypes);
    return true;
}
