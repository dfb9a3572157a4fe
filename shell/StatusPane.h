#pragma once
// One pane of the main window's status bar: a sunken label. A pane for texts
// of any length (hints, names) shows its text whole where it fits, and
// otherwise cut at the end with "…"; it keeps the whole text for whoever
// shows it in full. A pane sized for the texts it shows shows them as they
// are.
#include <QLabel>
#include <QString>

class CStatusPane : public QLabel {
public:
    CStatusPane(QWidget* parent, bool elides);

    void SetWholeText(const QString& text);
    const QString& WholeText() const { return m_Whole; }
    // The pane shows less than its whole text.
    bool IsElided() const { return text() != m_Whole; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Shows as much of the whole text as the pane's room takes.
    void Elide();
    // The whole text, or as much of it as fits with "…" at the end.
    QString Fitted() const;

    bool m_Elides;
    QString m_Whole;
};
