/*
 * Walks a shown window and turns what it displays into records of place, text and a whole-or-cut
 * verdict. WindowTexts makes one CTextCollector per call, gives it the title, a menu's items, the
 * window itself and then its visible descendants, and takes the records in that order. AddWidget
 * chooses the reading by the widget's Qt class and passes the text to Add, with a verdict from the
 * matching measuring function where there is one. Those functions compare what fonts, styles and
 * delegates ask for with the present geometry, so the window must be shown and laid out before the
 * call.
 */
#include "tests/e2e/WindowTexts.h"

#include "shell/StatusPane.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTreeView>

namespace zmtest {

namespace {

// The widget among its parent's children: its object name, or its class
// when it has none, numbered after the first of its like.
QString Segment(const QWidget& widget)
{
    const QString name = widget.objectName();
    int before = 0;
    if (const QWidget* parent = widget.parentWidget()) {
        for (const QObject* sibling : parent->children()) {
            // Counting stops at the widget itself, so among three unnamed QLabels the segments are
            // "QLabel", "QLabel#1" and "QLabel#2". Hidden siblings count too, which keeps the
            // number the same whichever of them are shown.
            if (sibling == &widget)
                break;
            const auto* other = qobject_cast<const QWidget*>(sibling);
            // Named widgets match by name whatever their class; unnamed ones must be of exactly
            // the same class, since the class name is then their segment.
            if (other && other->objectName() == name &&
                (!name.isEmpty() || other->metaObject() == widget.metaObject()))
                ++before;
        }
    }
    QString segment = name.isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : name;
    if (before)
        segment += QStringLiteral("#%1").arg(before);
    return segment;
}

// Climbs from the widget to the window and prepends each step, so the outermost parent comes
// first: the header of a tree named "list" becomes "list/QHeaderView". The window itself is left
// out of the path, and its own place is ".".
QString PathIn(const QWidget& window, const QWidget& widget)
{
    QStringList path;
    for (const QWidget* w = &widget; w && w != &window; w = w->parentWidget())
        path.prepend(Segment(*w));
    return path.isEmpty() ? QStringLiteral(".") : path.join(u'/');
}

// What a label shows: rich text as its plain words.
QString ShownLabelText(const QLabel& label)
{
    // Asked first because a pane is a QLabel as well, and the label branch below would take its
    // text() instead of the whole text.
    if (const auto* pane = dynamic_cast<const CStatusPane*>(&label))
        return pane->WholeText();
    // Under AutoText a QLabel decides by the same Qt test whether to render markup, so tags are
    // stripped here just where the label would not show them.
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
}

// ---- whether a text shows whole ----------------------------------------------

// The room text takes in metrics, its lines one above the other, "&" as a
// mnemonic. Each line as tall as the font's: Japanese glyphs from a
// fallback face make a laid-out line taller than that, and their ink stays
// within it.
QSize TextExtent(const QFontMetrics& metrics, const QString& text)
{
    const int lines = int(text.count(u'\n')) + 1;
    // The width is that of the longest line, with a mnemonic "&" taking no room: "&Open" measures
    // as "Open". The height is by count, so "a\nb" takes two font heights and an empty text one.
    return {metrics.size(Qt::TextShowMnemonic, text).width(), lines * metrics.height()};
}

bool Fits(QSize need, QSize room)
{
    return need.width() <= room.width() && need.height() <= room.height();
}

// A label: as wide as its text needs and as tall as its lines; wrapping,
// as tall as its text needs at its width.
bool LabelWhole(const QLabel& label, const QString& shown)
{
    if (label.wordWrap())
        return label.heightForWidth(label.width()) <= label.height();
    // The size hint's width already includes frame and margin, but TextExtent measures bare text,
    // so both sides are added to its height before comparing.
    const int frame = 2 * (label.frameWidth() + label.margin());
    return label.sizeHint().width() <= label.width() &&
           TextExtent(label.fontMetrics(), shown).height() + frame <= label.height();
}

// A button: its text (and icon) within the part of it the style draws the
// text in.
bool ButtonWhole(const QAbstractButton& button)
{
    // The style works out the contents rectangle from this option, so it needs the button's state
    // and rectangle as well as its text and icon.
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QRect room = button.rect();  // a tool button's text may take the whole of it
    if (qobject_cast<const QCheckBox*>(&button))
        room = button.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &button);
    else if (qobject_cast<const QRadioButton*>(&button))
        room = button.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &button);
    else if (qobject_cast<const QPushButton*>(&button))
        room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
    QSize need = TextExtent(button.fontMetrics(), button.text());
    // An icon widens the need by its own width plus 4: one 16 wide adds 20. Its height is not
    // compared, only that of the text.
    if (!button.icon().isNull())
        need.rwidth() += button.iconSize().width() + 4;
    return Fits(need, room.size());
}

// A group box: its title, as the style lays it out, within the box.
bool GroupTitleWhole(const QGroupBox& box)
{
    QStyleOptionGroupBox option;
    option.initFrom(&box);
    option.text = box.title();
    option.textAlignment = box.alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    // Styles may set room aside for the check mark in front of the title, which moves the title
    // right; without this flag a checkable box would be measured as if it had none.
    if (box.isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.lineWidth = 1;
    option.features = box.isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    const QRect title = box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
    // QRect::right() is left + width - 1, so a title of 100 starting at 0 in a box 100 wide ends
    // at 99 and still fits.
    return title.left() >= 0 && title.right() < box.width();
}

bool TabWhole(const QTabBar& tabs, int i)
{
    QSize need = TextExtent(tabs.fontMetrics(), tabs.tabText(i));
    // The style's horizontal padding is added once, as the metric is the total for the tab. Only
    // widths are compared.
    need.rwidth() += tabs.style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, &tabs);
    if (!tabs.tabIcon(i).isNull())
        need.rwidth() += tabs.iconSize().width() + 4;
    return need.width() <= tabs.tabRect(i).width();
}

bool HeaderSectionWhole(const QHeaderView& header, int section, const QString& text)
{
    const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
    int need = header.fontMetrics().horizontalAdvance(text) + 2 * margin;
    // The sort arrow takes room only in the section it stands in. With a text of 50, a margin of 4
    // and a mark of 12, the need is 58 without the arrow and 74 with it.
    if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
        need += header.style()->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, &header) + margin;
    // Sections of a vertical header are measured downwards, so the room for their text is the
    // width of the header itself.
    const int room = header.orientation() == Qt::Horizontal ? header.sectionSize(section) : header.width();
    return need <= room;
}

// A cell: as wide as its delegate needs to draw it, or a tip that holds its
// text. A list's lines are as wide as their text.
bool CellWhole(const QAbstractItemView& view, const QModelIndex& index, const QString& text)
{
    if (qobject_cast<const QListView*>(&view))
        return true;
    const QAbstractItemDelegate* delegate = view.itemDelegateForIndex(index);
    if (!delegate)
        return true;
    // Stands in for the option the view would hand its delegate when drawing; the font, icon size
    // and icon position set here enter into the delegate's size hint.
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.widget = &view;
    option.font = view.font();
    option.fontMetrics = view.fontMetrics();
    const int icon = view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
    // A view's icon size is invalid until someone sets it; the style's small icon size then
    // applies.
    option.decorationSize = view.iconSize().isValid() ? view.iconSize() : QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    option.textElideMode = view.textElideMode();
    const int need = delegate->sizeHint(option, index).width();
    // The tip must equal the text exactly; a tip that says more or less than the cell does not
    // make a cut cell whole.
    return need <= view.visualRect(index).width() || index.data(Qt::ToolTipRole).toString() == text;
}

// A window with a title bar: as wide as its title in the bold face of the
// program's font and three buttons as wide as a line of that font is high.
bool TitleWhole(const QWidget& window)
{
    const Qt::WindowType type = window.windowType();
    // Popups, tool windows and child widgets have other window types and, like frameless windows,
    // pass without measuring.
    if ((type != Qt::Window && type != Qt::Dialog) || (window.windowFlags() & Qt::FramelessWindowHint))
        return true;
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // A title 200 wide in a font 16 high needs 248. The frame's geometry is used because the title
    // bar lies outside the window's client area.
    return metrics.horizontalAdvance(window.windowTitle()) + 3 * metrics.height() <= window.frameGeometry().width();
}

// ---- reading ------------------------------------------------------------------

class CTextCollector {
public:
    explicit CTextCollector(QWidget& window) : m_Window(window) {}

    // Drops texts that are empty or only white space, so callers pass whatever they read; the text
    // kept is untrimmed. The default verdict serves texts for which no room is measured.
    void Add(const QString& place, const QString& text, bool whole = true)
    {
        if (!text.trimmed().isEmpty())
            m_Texts.push_back({place, text, whole});
    }

    void AddWidget(const QWidget& widget);
    void AddMenu(const QMenu& menu, const QString& place);
    // Moves the records out, so it is called last, once everything has been added.
    std::vector<WINDOWTEXT> Take() { return std::move(m_Texts); }

private:
    void AddHeader(const QHeaderView& header, const QString& place);
    void AddView(const QAbstractItemView& view, const QString& place);
    void AddRows(const QAbstractItemView& view, const QModelIndex& parent, const QString& place, const QString& rows);

    // Qt's file dialogs: their lists' columns are the user's to size, and
    // Qt keeps those widths from one dialog to the next.
    bool UserSizedLists() const { return qobject_cast<const QFileDialog*>(&m_Window) != nullptr; }

    // Held by reference: the window must outlive the collector.
    QWidget& m_Window;
    std::vector<WINDOWTEXT> m_Texts;
};

void CTextCollector::AddMenu(const QMenu& menu, const QString& place)
{
    Add(place + QStringLiteral(":title"), menu.title());
    int number = 0;
    for (const QAction* action : menu.actions()) {
        // The number advances before separators and hidden items are skipped, so an item keeps its
        // place whether or not those before it show: after "Open" and a separator, "Exit" is
        // item2.
        const QString item = QStringLiteral("%1:item%2").arg(place).arg(number++);
        if (action->isSeparator() || !action->isVisible())
            continue;
        Add(item, action->text());
        // Submenus are read through their actions, so they need not be open. Their items extend
        // the place, as in ".:item2:item0".
        if (action->menu())
            AddMenu(*action->menu(), item);
    }
}

void CTextCollector::AddHeader(const QHeaderView& header, const QString& place)
{
    const QAbstractItemModel* model = header.model();
    if (!model)
        return;
    // Sections go by their logical index, so neither hiding a section nor dragging one elsewhere
    // changes the place of the others.
    for (int section = 0; section < header.count(); ++section) {
        if (header.isSectionHidden(section))
            continue;
        const QString text = model->headerData(section, header.orientation()).toString();
        Add(QStringLiteral("%1:header%2").arg(place).arg(section), text,
            UserSizedLists() || HeaderSectionWhole(header, section, text));
    }
}

// Every line of the view under parent, its children where they are unfolded;
// rows names the lines above (as "2/0/").
void CTextCollector::AddRows(const QAbstractItemView& view, const QModelIndex& parent, const QString& place,
                             const QString& rows)
{
    // The model is dereferenced unchecked; AddView calls this only when the view has one.
    const QAbstractItemModel& model = *view.model();
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    const auto* table = qobject_cast<const QTableView*>(&view);
    const auto* list = qobject_cast<const QListView*>(&view);
    for (int row = 0; row < model.rowCount(parent); ++row) {
        if ((tree && tree->isRowHidden(row, parent)) || (table && table->isRowHidden(row)) ||
            (list && list->isRowHidden(row)))
            continue;
        const QString line = rows + QString::number(row);
        for (int column = 0; column < model.columnCount(parent); ++column) {
            // A list view shows a single column of its model, so the others are passed over.
            if ((tree && tree->isColumnHidden(column)) || (table && table->isColumnHidden(column)) ||
                (list && column != list->modelColumn()))
                continue;
            const QModelIndex index = model.index(row, column, parent);
            // Gives places such as "list:cell2/0,1": column 1 of the first line under the third.
            // The first arg call fills %1 and %2 together, leaving %3 for the column.
            const QString cell = QStringLiteral("%1:cell%2,%3").arg(place, line).arg(column);
            const QString text = index.data(Qt::DisplayRole).toString();
            Add(cell, text, UserSizedLists() || text.trimmed().isEmpty() || CellWhole(view, index, text));
            Add(cell + QStringLiteral(":tip"), index.data(Qt::ToolTipRole).toString());
        }
        // Qt's trees unfold by the index in column 0, and the children hang from it, so that index
        // is used whatever columns are shown.
        const QModelIndex first = model.index(row, 0, parent);
        if (tree && tree->isExpanded(first))
            AddRows(view, first, place, line + u'/');
    }
}

void CTextCollector::AddView(const QAbstractItemView& view, const QString& place)
{
    // Reading starts at the view's root index, so a view set on a branch of its model gives that
    // branch alone, numbered from 0.
    if (view.model())
        AddRows(view, view.rootIndex(), place, QString());
}

// Each widget takes the first branch that fits its class, so a derived class must be tested before
// its base: QHeaderView is a QAbstractItemView and has to come before it. A widget of no listed
// class still gives its tip.
void CTextCollector::AddWidget(const QWidget& widget)
{
    const QString place = PathIn(m_Window, widget);
    Add(place + QStringLiteral(":tip"), widget.toolTip());
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        const bool pane = dynamic_cast<const CStatusPane*>(label) != nullptr;
        const QString shown = ShownLabelText(*label);
        Add(place, shown, pane || LabelWhole(*label, shown));
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        Add(place, button->text(), button->text().isEmpty() || ButtonWhole(*button));
    } else if (const auto* box = qobject_cast<const QGroupBox*>(&widget)) {
        Add(place, box->title(), box->title().isEmpty() || GroupTitleWhole(*box));
    } else if (const auto* tabs = qobject_cast<const QTabBar*>(&widget)) {
        for (int i = 0; i < tabs->count(); ++i) {
            Add(QStringLiteral("%1:tab%2").arg(place).arg(i), tabs->tabText(i), TabWhole(*tabs, i));
            Add(QStringLiteral("%1:tab%2:tip").arg(place).arg(i), tabs->tabToolTip(i));
        }
    } else if (const auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        // Entries are read from the combo box without opening its list. The edit field of an
        // editable one is a child widget and is read separately when it is visited.
        for (int i = 0; i < combo->count(); ++i)
            Add(QStringLiteral("%1:entry%2").arg(place).arg(i), combo->itemText(i));
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        Add(place, edit->text());
        // Read even while the field holds a text that hides it.
        Add(place + QStringLiteral(":placeholder"), edit->placeholderText());
    } else if (const auto* text = qobject_cast<const QTextEdit*>(&widget)) {
        Add(place, text->toPlainText());
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&widget)) {
        Add(place, plain->toPlainText());
    } else if (const auto* progress = qobject_cast<const QProgressBar*>(&widget)) {
        if (progress->isTextVisible())
            Add(place, progress->text());
    } else if (const auto* header = qobject_cast<const QHeaderView*>(&widget)) {
        AddHeader(*header, place);
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(&widget)) {
        AddView(*view, place);
    }
}

}  // namespace

// Gives "QDialog(settings)" for a dialog with the object name "settings" and plain "QDialog" for
// one without a name.
QString WindowName(const QWidget& window)
{
    const QString name = QString::fromLatin1(window.metaObject()->className());
    return window.objectName().isEmpty() ? name : name + u'(' + window.objectName() + u')';
}

std::vector<WINDOWTEXT> WindowTexts(QWidget& window)
{
    CTextCollector texts(window);
    texts.Add(QStringLiteral(".:title"), window.windowTitle(), TitleWhole(window));
    if (const auto* menu = qobject_cast<const QMenu*>(&window))
        texts.AddMenu(*menu, QStringLiteral("."));
    // The window is not among its own children, so its tip, and its text if it is itself a label
    // or view, are read here under the place ".".
    texts.AddWidget(window);
    for (const QWidget* widget : window.findChildren<QWidget*>())
        if (widget->isVisible() && widget->window() == &window)  // not a window of its own within it
            texts.AddWidget(*widget);
    return texts.Take();
}

}  // namespace zmtest
