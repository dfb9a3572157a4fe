#pragma once
// The save dialog that every file the program writes on the user's word goes
// through: Qt's own file dialog in the program's language (see
// CFileUtil::PrepareDialog), the file types of a filter list with one chosen,
// the proposed path, and a question before an existing file is replaced.
// A name confirmed without an extension gets that of the type chosen in the
// list (the dialog's default extension when that type names no single one),
// so that the file written is one the list shows under its type.
#include <QFileDialog>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

class CSaveFileDialog : public QFileDialog {
public:
    // filters: the types as CFileUtil::NameFilters gives them; selected:
    // the type chosen at first (1-based; any other value leaves the list's
    // first); proposed: a folder, or a file whose folder is opened and whose
    // name is proposed; defaultExtension: without the dot, may be empty. An
    // empty title gives Qt's own ("Save As").
    CSaveFileDialog(QWidget* owner, const QString& title, const QStringList& filters, int32_t selected,
                    const QString& proposed, const QString& defaultExtension);

    // Shows the dialog; true when the user confirmed a name. While
    // s_TestAnswer is set it stands for the user: it sees the dialog, may
    // choose a type and a name, and answers true for the Save button (which
    // is then pressed) or false for Cancel.
    bool Run();
    static std::function<bool(CSaveFileDialog&)> s_TestAnswer;

    // The confirmed path, with the extension its type adds; empty when none.
    std::u16string ChosenPath();
    // The type written (1-based): the type chosen when the path's extension
    // is one of its patterns, else the first type whose pattern it matches,
    // else the type chosen.
    int32_t ChosenType();

    // The type of name's extension among filters (1-based): preferred when
    // it matches that type, else the first type that matches; 0 for none.
    static int32_t TypeOfName(const QStringList& filters, const QString& name, int32_t preferred);
    // The extension (without the dot) of a type whose patterns are one
    // "*.ext"; empty for any other type.
    static QString TypeExtension(const QString& filter);

    // The text of the file-name box.
    QString FileNameText() const;
    void SetFileNameText(const QString& name);

    // The Save button: a name without an extension takes the chosen type's;
    // a name the dialog refuses keeps the dialog open.
    void accept() override;

protected:
    // The types of the list and the one chosen now (1-based, 0 for none).
    const QStringList& Filters() const { return m_Filters; }
    int32_t SelectedType() const;
    // Whether a confirmed file path may be written; a dialog that refuses a
    // name tells the user why. Every name is taken here.
    virtual bool AcceptsPath(const QString& path);

private:
    // The extension added to a name without one follows the chosen type.
    void FollowChosenType();

    QStringList m_Filters;
    QString m_DefaultExtension;
};
