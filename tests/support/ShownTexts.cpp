#include "tests/support/ShownTexts.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zmtest {

namespace {

// The group box's title: the room between its label's left edge and the
// box's right edge, against the label the style lays out for the title.
SHOWNTEXT GroupTitle(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    option.lineWidth = 1;
    const QRect label = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    const int textWidth = box.fontMetrics().size(Qt::TextShowMnemonic, box.title()).width();
    return {&box, box.title(), box.width() - label.left(), textWidth};
}

// Every line of a list or tree in view: the width its cell shows of it
// against the width its delegate asks for.
void AddListLines(const QAbstractItemView& view, std::vector<SHOWNTEXT>& texts)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            pending.push_back(index);
            const QRect cell = view.visualRect(index);
            if (cell.isEmpty() || !cell.intersects(view.viewport()->rect()))
                continue;  // folded away or scrolled out of view
            const int shown = std::min(cell.right() + 1, view.viewport()->width()) - cell.left();
            texts.push_back({&view, index.data().toString(), shown, view.sizeHintForIndex(index).width()});
        }
    }
}

// Every entry of a drop-down list as the closed box shows it once chosen:
// the box's text field against the entry's icon and the ink of its text
// (a full-width closing bracket's empty half may stand out of the field).
void AddComboEntries(const QComboBox& box, std::vector<SHOWNTEXT>& texts)
{
    QStyleOptionComboBox option;
    option.initFrom(&box);
    option.editable = box.isEditable();
    const QRect field = box.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &box);
    for (int i = 0; i < box.count(); ++i) {
        const int icon = box.itemIcon(i).isNull() ? 0 : box.iconSize().width() + 4;
        const int ink = box.fontMetrics().boundingRect(box.itemText(i)).right() + 1;
        texts.push_back({&box, box.itemText(i), field.width(), icon + ink});
    }
}

// The plain frame (a box, no view, no label) of the label's parent that
// the label's top-left corner lies in, or null.
const QFrame* FrameHolding(const QWidget& label)
{
    for (const QObject* child : label.parentWidget()->children()) {
        const auto* frame = qobject_cast<const QFrame*>(child);
        if (frame && frame->metaObject() == &QFrame::staticMetaObject && frame->isVisible() &&
            frame->frameShape() != QFrame::NoFrame && frame->geometry().contains(label.pos()))
            return frame;
    }
    return nullptr;
}

// What is left of box under a widget stacked over it: the part above or
// below it, whichever holds the box's top.
QRect Uncovered(QRect box, const QRect& over)
{
    if (!box.intersects(over))
        return box;
    if (over.top() > box.top())
        box.setBottom(over.top() - 1);
    else
        box.setTop(over.bottom() + 1);
    return box;
}

// The box of the label's text (as high as it asks, or as the label is,
// placed by the label's alignment) in its parent's coordinates, as far as
// it shows.
QRect LabelBoxInView(const QLabel& label)
{
    const QSize text(label.width(), std::min(label.sizeHint().height(), label.height()));
    if (label.isWindow())  // a tooltip: nothing cuts it
        return QStyle::alignedRect(label.layoutDirection(), label.alignment(), text, label.rect());
    const QWidget& parent = *label.parentWidget();
    QRect box = QStyle::alignedRect(label.layoutDirection(), label.alignment(), text, label.geometry()) & parent.rect();
    if (const QFrame* frame = FrameHolding(label))
        box &= frame->contentsRect().translated(frame->pos());
    const QObjectList& siblings = parent.children();
    for (qsizetype i = siblings.indexOf(&label) + 1; i < siblings.size(); ++i) {
        const auto* over = qobject_cast<const QWidget*>(siblings[i]);
        if (over && over->isVisible() && !over->isWindow() && !qobject_cast<const QLabel*>(over) &&
            over->metaObject() != &QFrame::staticMetaObject)
            box = Uncovered(box, over->geometry());
    }
    return box;
}

}  // namespace

std::vector<SHOWNTEXT> ShownTextHeights(QWidget& window)
{
    std::vector<SHOWNTEXT> heights;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible() && !label->text().isEmpty())
            heights.push_back({label, label->text(), std::max(LabelBoxInView(*label).height(), 0),
                               label->sizeHint().height()});
    return heights;
}

std::vector<SHOWNTEXT> ShownTexts(QWidget& window)
{
    std::vector<SHOWNTEXT> texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisible())
            texts.push_back({label, label->text(), label->width(), label->sizeHint().width()});
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        if (qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button))
            texts.push_back({button, button->text(), button->width(), button->sizeHint().width()});
        else if (qobject_cast<const QPushButton*>(button))
            texts.push_back({button, button->text(), button->width(),
                             button->fontMetrics().horizontalAdvance(button->text()) + 8});
    }
    for (const QGroupBox* box : window.findChildren<QGroupBox*>())
        if (box->isVisible() && !box->title().isEmpty())
            texts.push_back(GroupTitle(*box));
    // A file dialog's folder box shortens a long path in its middle itself.
    for (const QComboBox* box : window.findChildren<QComboBox*>())
        if (box->isVisible() && box->objectName() != QLatin1String("lookInCombo"))
            AddComboEntries(*box, texts);
    for (const QAbstractItemView* view : window.findChildren<QAbstractItemView*>())
        if (view->isVisible())  // a closed drop-down list is not
            AddListLines(*view, texts);
    return texts;
}

std::string DescribeShownText(const char* name, const SHOWNTEXT& shown)
{
    return std::string(name) + " " + shown.widget->metaObject()->className() + " \"" + shown.text.toStdString() +
           "\"";
}

void ShootIfAsked(const char* name, QWidget& window, int language)
{
    const QString folder = qEnvironmentVariable("ZM_DIALOG_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2_%3.png").arg(folder, name, language ? "en" : "ja");
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
}

}  // namespace zmtest
