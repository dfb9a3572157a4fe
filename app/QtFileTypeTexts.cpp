#include "app/QtFileTypeTexts.h"

#include <cstring>

namespace {

// The context Qt names the file types of its lists in.
constexpr char kFileTypeContext[] = "QAbstractFileIconProvider";

struct FILETYPETEXT {
    const char* English;
    const char* Japanese;
};

// Qt's English names and the program's Japanese ones ("フォルダ" as the
// program's own texts write it).
constexpr FILETYPETEXT kFileTypeTexts[] = {
    {"Folder", "フォルダ"},
    {"Drive", "ドライブ"},
    {"Shortcut", "ショートカット"},
    {"File", "ファイル"},
    {"Unknown", "不明"},
};

}  // namespace

QString CQtFileTypeTexts::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                    int /*n*/) const
{
    if (!context || !sourceText || std::strcmp(context, kFileTypeContext) != 0)
        return QString();
    for (const FILETYPETEXT& text : kFileTypeTexts)
        if (std::strcmp(sourceText, text.English) == 0)
            return QString::fromUtf8(text.Japanese);
    return QString();
}
