#pragma once
// The control panel beside the image windows: capture modes, file and
// settings items, tools, measurement items, the navigator and the result
// lists, in seven collapsible sections of one scrolling column. A child of
// the main window.
#include "dialogs/ControlItems.h"
#include "dialogs/ControlLayout.h"
#include "platform/WinTypes.h"

#include <QCursor>
#include <QImage>
#include <QWidget>
#include <cstdint>

class CMeasureBase;

class QFrame;
class QLabel;
class QPushButton;
class QScrollBar;
class QTreeWidget;

// One item of the panel.
struct CONTROLITEM {
    int32_t Id;               // control id
    int32_t Hovered;          // the cursor is over it
    int32_t EnabledLive;      // usable in live mode
    int32_t EnabledNotLive;   // usable outside live mode
};
static_assert(sizeof(CONTROLITEM) == 16);

constexpr int CONTROL_ITEM_COUNT = 27;

// The rows of an object whose selection is read, and the element of
// m_Selected the first goes to: for kinds 1, 2, 3, 4 and 6 all its rows (at
// its row-index offset), for kinds 0, 5, 7 to 10 and 14 its first row, for
// the drawing kinds none.
struct LISTSELECTIONROWS {
    int32_t First;
    int32_t Count;
};
LISTSELECTIONROWS ListSelectionRows(int32_t kind, int32_t rowCount, int32_t rowIndexOffset);
constexpr int CONTROL_TIMER_PERIOD = 100;  // ms

class CControlDlg : public QWidget {
    Q_OBJECT
public:
    explicit CControlDlg(QWidget* parent = nullptr);
    ~CControlDlg() override;

    // Creates the panel as a child of parent (template 103). Returns 1.
    int Create(QWidget* parent);
    bool IsCreated() const { return m_Created; }

    // Takes the changed settings over after a modeless settings dialog
    // closed; flag is the closing message's wParam.
    void ApplySettings(int32_t flag);
    // Sets the recording item's text by the active camera's recording state.
    void UpdateRecordLabel();

    // Inverts the open flag of the section with this header, then lays out.
    void ToggleSection(int32_t headerId);
    // Places sections, items and lists, shows the hint of the item now under
    // the pointer when the pointer is over the panel; then repaints.
    void Layout();
    // The scroll position moved by delta (clamped), then Layout.
    void ScrollBy(int32_t delta);
    // Colours, underlines and sizes the items by their state now.
    void RefreshItems();
    // Whether item index reacts to clicks now.
    bool IsItemUsable(int32_t index) const;
    // The usable item under point (panel coordinates), -1 none.
    int32_t UsableItemAt(QPoint point) const;
    // The state the item rules read.
    static ITEMSTATEINPUT CurrentItemState();
    // The item's hit rectangle: its label widened 22 pixels to the left.
    QRect ItemHitRect(int32_t index) const;
    void OnMouseMove(QPoint point);
    // Stores the open flags into theApp.
    void OnDestroy();

    // ---- navigator --------------------------------------------------------
    // The inner rectangle of the navigator area (panel coordinates).
    RECT NavigatorInner() const;
    // The visible part of the source window as a frame in the navigator;
    // empty while section 1 is closed or there is no navigator image.
    RECT GetNavigatorRect(bool relative) const;
    void InvalidateNavigator(bool erase);
    // Starts a drag when point lies in the frame; true when it did.
    bool BeginNavigatorDrag(QPoint point);
    void DragNavigator(QPoint point);
    void EndNavigatorDrag() { m_NavigatorDrag = 0; }
    // The 100 ms check: repaint after a change; end a drag that left.
    void OnNavigatorTimer();
    int32_t m_NavigatorDrag = 0;
    QPoint m_NavigatorLast;
    // The picture last made for the navigator, and the copy's revision it
    // was made from: the 100 ms repaints of an unchanged copy reuse it.
    QImage m_NavigatorPicture;
    uint64_t m_NavigatorPictureRevision = 0;

    // ---- actions ----------------------------------------------------------
    // The action of item index; button 0 left, 1 right.
    void OnItemAction(int32_t index, int32_t button);
    void OnItemLiveMode(int32_t button);
    void OnItemStillMode(int32_t button);
    void OnItemTriggerMode(int32_t button);
    void OnItemZoom(int32_t button);
    void OnItemFileSave(int32_t button);
    void OnItemOptions(int32_t button);
    void OnItemCameraSettings(int32_t button);
    void OnItemFilterSettings(int32_t button);
    void OnItemMonitorSettings(int32_t button);
    void OnItemBinarize(int32_t button);
    void OnItemAutoIris(int32_t button);
    void OnItemFocusValue(int32_t button);
    void OnItemMultiFocus(int32_t button);
    void OnItemRecord(int32_t button);
    // Items 19 and 20: the drawing settings and calibration dialogs
    // (ControlDlgSettingsDialogs.cpp).
    void OnItemDrawSettings(int32_t button);
    void OnItemCalibration(int32_t button);
    // Items 15 to 18 and 23: a right click picks the tool first.
    void OnItemTool(int32_t index, int32_t button);
    void OnItemCountSave(int32_t button);
    // Arms object (of kind) as the object being placed, or, when kind is the
    // previous kind, deletes it and turns the tool off.
    void SelectTool(CMeasureBase* object, int32_t kind, int32_t previousKind);
    void SelectDrawTool(CMeasureBase* object, int32_t kind, int32_t previousKind);
    // A still image must be drawn again: the active camera, and with also
    // set the other one in two-camera mode, when not live.
    void NotifyImageParamsChanged(int32_t alsoOther);
    // "Save.FilterIndex" by the active camera's colour setting.
    static void UpdateSaveFilterIndex();
    // The caption of a tool item for its current choice.
    static QString ToolName(int32_t index);

    // ==== result lists (ControlDlgLists.cpp) ==================================
    // Lists 3010 and 3013 become theApp's result and counter lists; their
    // selection marks the objects of their rows.
    void RegisterLists();
    void UnregisterLists();
    // Reads the selection of list's rows into the m_Selected of their
    // objects (counter: kind 14 only) under the chain's lock.
    void ReadListSelection(QTreeWidget* list, bool counter);
    void OnMeasureListChanged();
    void OnCounterListChanged();
    // Items 21 and 25: the selected rows' objects go; with no row selected,
    // after a question, all of them.
    void OnItemDelete(int32_t button);
    void OnItemCountDelete(int32_t button);
    void DeleteListedObjects(QTreeWidget* list, bool counter);
    bool AskDeleteAll();
    // Row r is numbered r + 1 and its object told where its rows start.
    void RenumberRows(QTreeWidget* list);
    // Item 22: the measurements to a tab or comma text or a ".mes" file.
    void OnItemSave(int32_t button);
    // The save dialog of items 22 and 26 with the types of string filterId,
    // proposing a time name in the active camera's save folder: on
    // confirmation the path and the type it is written as (1-based).
    bool AskResultSavePath(uint32_t filterId, std::u16string& path, int32_t& type);
    // ==== end of result lists ==================================================

    // ==== profile, counter dialog (ControlDlgActions.cpp) =======================
    // Item 13: a new profile line to place, or the one being placed removed.
    void OnItemProfile(int32_t button);
    // Item 24: the automatic counter dialog, created once and shown.
    void OnItemAutoCount(int32_t button);
    // ==== end of profile, counter dialog =======================================

    QPushButton* Header(int32_t section) const { return m_Headers[section]; }
    QFrame* Frame(int32_t section) const { return m_Frames[section]; }
    QLabel* ItemLabel(int32_t index) const { return m_Labels[index]; }
    QTreeWidget* MeasureList() const { return m_MeasureList; }
    QTreeWidget* CounterList() const { return m_CounterList; }
    QScrollBar* ScrollBar() const { return m_ScrollBar; }
    const PANELLAYOUT& LastLayout() const { return m_Layout; }

    CONTROLITEM m_Items[CONTROL_ITEM_COUNT] = {};
    int32_t m_Open[CONTROL_SECTION_COUNT] = {};
    int32_t m_ScrollPos = 0;

protected:
    void OnInitDialog();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateSections();
    void CreateItems();
    QTreeWidget* CreateList(int32_t id, int32_t columns);
    int32_t ListHeight(const QTreeWidget* list, int32_t rows) const;
    // The height the tallest item caption asks for.
    int32_t ItemHeight() const;
    void SendHint(int32_t index);
    void DrawIcons(QPainter& painter);
    void DrawNavigator(QPainter& painter);

    bool m_Created = false;
    QPushButton* m_Headers[CONTROL_SECTION_COUNT] = {};
    QFrame* m_Frames[CONTROL_SECTION_COUNT] = {};
    QLabel* m_Labels[CONTROL_ITEM_COUNT] = {};
    QTreeWidget* m_MeasureList = nullptr;
    QTreeWidget* m_CounterList = nullptr;
    QScrollBar* m_ScrollBar = nullptr;
    PANELLAYOUT m_Layout = {};
    QImage m_IconSheet;
    QCursor m_ItemCursor;
    int m_TimerId = 0;
};
