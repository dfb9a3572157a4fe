#pragma once
// The About box: the caption with the version, a notice line and a link to
// the maker's page for the user's language. The link turns red and
// underlined while the cursor is over it and opens the page in the default
// browser when clicked.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

class QLabel;
class QPushButton;

// The maker's pages for Japanese and for English users.
inline constexpr char kMakerPageJapanese[] = "https://www.zorvik.co.jp/";
inline constexpr char kMakerPageEnglish[] = "https://www.zorvik.co.jp/en/";
// The notice line.
inline constexpr char kAboutNotice[] = "Copyright (C) Zorvik Co., Ltd. All rights reserved.";

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    int DoModal();

    int32_t m_Hover = 0;  // 1 while the cursor is over the link

    // Opens a web address; the default browser unless replaced.
    std::function<void(const QString&)> m_OpenUrl;

    // The link's address for the language, empty for none.
    static QString LinkAddress(int32_t language);
    // Colours the link for a cursor inside (or outside) it.
    void SetLinkHover(bool inside);
    void OnClickLink();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void OnInitDialog();
    void PlaceControls();

    QLabel* m_Icon = nullptr;     // 150
    QLabel* m_Version = nullptr;  // 1107
    QLabel* m_Notice = nullptr;   // 1176
    QPushButton* m_Ok = nullptr;  // 1
    QLabel* m_Link = nullptr;     // 151
};
