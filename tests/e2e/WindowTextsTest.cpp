// The window reader tells a text cut by its place from one shown whole:
// a title, a label, a button, a check box, a group box title, a list's header
// and cells, each too narrow for its text and wide enough; a cell too narrow
// still shows whole where its tip holds its text.
#include "tests/e2e/WindowTexts.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

using namespace zmtest;

// A dialog of one widget of each kind, each at the width given (the list's
// columns, the window's title bar too).
class CCutWindow {
public:
    explicit CCutWindow(int width)
    {
        m_Window.setWindowTitle(QStringLiteral("ZorMeasure for ZELT/REDE Version 1.0.0"));
        Place(new QLabel(QStringLiteral("Vertical mirror"), &m_Window), "label", width, 0);
        Place(new QPushButton(QStringLiteral("Apply the settings"), &m_Window), "button", width, 1);
        Place(new QCheckBox(QStringLiteral("Vertical mirror"), &m_Window), "check", width, 2);
        auto* group = new QGroupBox(QStringLiteral("Exposure and gain"), &m_Window);
        Place(group, "group", width, 3);
        auto* list = new QTreeWidget(&m_Window);
        list->setHeaderLabels({QStringLiteral("No."), QStringLiteral("Item")});
        list->header()->setStretchLastSection(false);
        new QTreeWidgetItem(list, {QStringLiteral("1"), QStringLiteral("Distance - 2 points")});
        auto* tipped = new QTreeWidgetItem(list, {QStringLiteral("2"), QStringLiteral("Distance - 2 points")});
        tipped->setToolTip(1, tipped->text(1));
        list->setColumnWidth(0, 40);
        list->setColumnWidth(1, width);
        list->setGeometry(0, 200, 40 + width + 20, 120);
        list->setObjectName(QStringLiteral("list"));
        m_Window.resize(std::max(width, 100) + 60, 340);
        m_Window.show();
    }

    // Whether each text read shows whole, by its place.
    std::map<QString, bool> Whole()
    {
        std::map<QString, bool> whole;
        for (const WINDOWTEXT& text : WindowTexts(m_Window))
            whole[text.place] = text.whole;
        return whole;
    }

private:
    void Place(QWidget* widget, const char* name, int width, int row)
    {
        widget->setObjectName(QLatin1String(name));
        widget->setGeometry(0, 10 + row * 45, width, 40);
    }

    QDialog m_Window;
};

TEST(WindowTexts, TellsTheTextsCutFromThoseShownWhole)
{
    const char* const places[] = {".:title", "label", "button", "check", "group", "list/QHeaderView:header1",
                                  "list:cell0,1"};
    std::map<QString, bool> narrow = CCutWindow(24).Whole();
    std::map<QString, bool> roomy = CCutWindow(600).Whole();
    for (const char* place : places) {
        const QString key = QString::fromLatin1(place);
        ASSERT_TRUE(narrow.count(key) && roomy.count(key)) << place << ": not read";
        EXPECT_FALSE(narrow[key]) << place << ": too narrow, yet told whole";
        EXPECT_TRUE(roomy[key]) << place << ": wide enough, yet told cut";
    }
    // Its tip shows the narrow cell's text whole.
    EXPECT_TRUE(narrow[QStringLiteral("list:cell1,1")]);
}

}  // namespace
