/*
 * Builds fonts whose Windows face names Qt can replace by Japanese or generic sans-serif faces,
 * using its process-wide substitution table.
 */
#include "platform/UiFont.h"

#include <QStringList>
#include <mutex>

void InstallFontFallbacks()
{
    static std::once_flag once;
    // call_once makes concurrent first callers wait until the whole table is filled.
    std::call_once(once, [] {
        const QStringList japanese = {"Noto Sans CJK JP", "IPAPGothic", "IPAGothic", "VL PGothic",
                                      "TakaoPGothic", "Droid Sans Japanese", "Sans Serif"};
        for (const char* face : {"MS UI Gothic", "MS Shell Dlg", "MS Shell Dlg 2", "MS Gothic", "MS PGothic",
                                 "Meiryo", "Meiryo UI"})
            QFont::insertSubstitutions(QString::fromLatin1(face), japanese);
    });
}

QFont UiFont(const QString& face, int pointSize)
{
    InstallFontFallbacks();
    QFont font(face, pointSize);
    // Guides Qt's choice when neither the face nor a substitute matches.
    font.setStyleHint(QFont::SansSerif);
    return font;
}
