#pragma once
// The thumbnail strip: the image files of the current folder as a row of
// thumbnails. A child of the main window, which forwards the strip's
// messages to it.
#include <QWidget>
#include <cstdint>

class CThumbnailDlg : public QWidget {
    Q_OBJECT
public:
    explicit CThumbnailDlg(QWidget* parent = nullptr);
    ~CThumbnailDlg() override;

    // Creates the strip as a child of parent (template 104). Returns 1.
    int Create(QWidget* parent);
    bool IsCreated() const { return m_Created; }

    // Selects exactly that entry and scrolls to its row.
    void SelectItem(int32_t index);
    // Recomputes the columns and the scroll range.
    void UpdateScrollRange();
    // Takes over changed thumbnail options.
    void ApplyOptions();
    // Deletes the files of the selected entries.
    void OnDelete();

protected:
    void OnInitDialog();
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_Created = false;
};
