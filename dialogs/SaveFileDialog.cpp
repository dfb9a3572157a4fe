#include "dialogs/SaveFileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace {

SaveFileAnswerer& SaveAnswerer()
{
    static SaveFileAnswerer answerer;
    return answerer;
}

// "name|pattern|name|pattern||" as Qt filters "name".
QStringList QtFilters(const QString& filters)
{
    const QStringList parts = filters.split(u'|');
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            out << parts[i];
    return out;
}

}  // namespace

bool RunSaveFileDialog(QWidget* owner, const QString& title, const QString& filters, std::u16string& path,
                       int32_t& filterIndex, const QString& initialName)
{
    if (SaveAnswerer())
        return SaveAnswerer()(path, filterIndex);
    const QStringList list = QtFilters(filters);
    QString chosen;
    const QString file = QFileDialog::getSaveFileName(owner, title, initialName, list.join(QStringLiteral(";;")),
                                                      &chosen);
    if (file.isEmpty())
        return false;
    path = file.toStdU16String();
    filterIndex = int32_t(list.indexOf(chosen)) + 1;
    return true;
}

void SetSaveFileAnswerer(SaveFileAnswerer answerer)
{
    SaveAnswerer() = std::move(answerer);
}
