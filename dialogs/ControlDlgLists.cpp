// The control panel's two result lists: the rows selected there mark the
// objects in the image windows; deleting and saving measurements and
// counts.
#include "dialogs/ControlDlg.h"

#include "app/FileUtil.h"
#include "app/SaveFileDialog.h"
#include "app/ZurazuzApp.h"
#include "measure/MeasureRecord.h"
#include "platform/MessageBox.h"
#include "platform/WideText.h"

#include <QDateTime>
#include <QTreeWidget>
#include <mutex>
#include <shared_mutex>

namespace {

constexpr uint32_t IDS_DELETE_ALL = 3045;
constexpr uint32_t IDS_CONFIRM = 3046;
constexpr uint32_t IDS_SAVE_TITLE = 3047;
constexpr uint32_t IDS_MEASURE_FILTER = 3048;
constexpr uint32_t IDS_SAVE_FAILED = 3264;

// Gives 0 for a missing item, and also for one without a stored id, as toUInt() turns an empty
// value into 0.
uint32_t RowId(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toUInt() : 0;
}

bool InList(const CMeasureBase& object, const QTreeWidget* list, bool counter)
{
    if (!list || object.m_hList.data() != list)
        return false;
    // The counter list takes counted points only. The measurement list takes the kinds up to
    // MK_ANGLETWOLINE, so kinds with higher numbers are passed over; the order of the kind values
    // matters here.
    return counter ? object.m_Kind == MK_COUNTPOINTS : object.m_Kind <= MK_ANGLETWOLINE;
}

// Kinds 2 and 3 lose single points; the others go whole.
bool LosesPoints(const CMeasureBase& object)
{
    return object.m_Kind == MK_VERTICAL || object.m_Kind == MK_CONTLINE;
}

}  // namespace

// Tells which selection slots of an object its list rows stand for: First is the first slot, Count
// the number of rows to read.
LISTSELECTIONROWS ListSelectionRows(int32_t kind, int32_t rowCount, int32_t rowIndexOffset)
{
    switch (kind) {
    case MK_CIRCLE:
    case MK_AREACIRCLE:
    case MK_VERTICAL:
    case MK_CONTLINE:
    case MK_TWOCIRCLE:
        // These kinds have one slot per row, shifted by the offset: 3 rows with offset 1 give {1,
        // 3}, so the rows fill slots 1 to 3.
        return {rowIndexOffset, rowCount};
    case MK_LINE:
    case MK_AREALINE:
    case MK_AREARECT:
    case MK_AREARHOMBUS:
    case MK_ANGLETRIGONE:
    case MK_ANGLETWOLINE:
    case MK_COUNTPOINTS:
        // These kinds are selected as a whole, through their first row and slot 0.
        return {0, 1};
    default:
        // A count of 0 makes ReadListSelection skip the object.
        return {0, 0};
    }
}

void CControlDlg::RegisterLists()
{
    theApp.m_ResultList = m_MeasureList;
    theApp.m_CounterList = m_CounterList;
    // Queued: rows change selection also while their objects are deleted
    // under the chain's lock, which the handlers take.
    connect(m_MeasureList, &QTreeWidget::itemSelectionChanged, this, &CControlDlg::OnMeasureListChanged,
            Qt::QueuedConnection);
    connect(m_CounterList, &QTreeWidget::itemSelectionChanged, this, &CControlDlg::OnCounterListChanged,
            Qt::QueuedConnection);
}

void CControlDlg::UnregisterLists()
{
    // Each pointer is cleared only if it still names this panel's list, so a list registered by
    // someone else in the meantime stays in place.
    if (theApp.m_CounterList == m_CounterList)
        theApp.m_CounterList = nullptr;
    if (theApp.m_ResultList == m_MeasureList)
        theApp.m_ResultList = nullptr;
}

// Copies the row selection of a list into the objects' m_Selected. It takes the chain's lock
// itself, so a caller must not already hold it: the mutex is not recursive.
void CControlDlg::ReadListSelection(QTreeWidget* list, bool counter)
{
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    for (CMeasureBase* object = theApp.m_MeasureChain.m_Head; object; object = object->m_Next) {
        if (!InList(*object, list, counter))
            continue;
        const int32_t first = object->FirstRow();
        if (first < 0)
            continue;
        const LISTSELECTIONROWS rows =
            ListSelectionRows(object->m_Kind, object->RowCount(), object->RowIndexOffset());
        // Reserve gets the highest slot that will be written, not a number of slots: {1, 3} asks
        // for 1 + 3 - 1 = 3. If it fails, the object keeps its old selection.
        if (rows.Count <= 0 || !object->m_Selected.Reserve(rows.First + rows.Count - 1))
            continue;
        for (int32_t k = 0; k < rows.Count; ++k) {
            const QTreeWidgetItem* item = list->topLevelItem(first + k);
            // The row must exist and carry this object's id. Otherwise the slot is set to 0, so a
            // neighbour's selected row cannot mark this object.
            const bool own = item && RowId(item) == object->m_Id;
            object->m_Selected[rows.First + k] = own && item->isSelected() ? 1 : 0;
        }
    }
}

void CControlDlg::OnMeasureListChanged()
{
    // The lock is taken and released inside this call, so the notification that follows is sent
    // without it.
    ReadListSelection(m_MeasureList, false);
    NotifyImageParamsChanged(1);
}

void CControlDlg::OnCounterListChanged()
{
    ReadListSelection(m_CounterList, true);
    NotifyImageParamsChanged(1);
}

// Numbers the rows from 1 and tells each object its new first row. It changes objects of the
// chain, so the caller holds the lock.
void CControlDlg::RenumberRows(QTreeWidget* list)
{
    const int32_t count = list->topLevelItemCount();
    for (int32_t r = 0; r < count;) {
        list->topLevelItem(r)->setText(0, QString::number(r + 1));
        CMeasureBase* object = theApp.m_MeasureChain.GetById(RowId(list->topLevelItem(r)));
        // The object reports how many rows it has, and the loop moves on by that many. For 3 rows
        // starting at r = 2, SetRowIndex gets 3, the next two rows become 4 and 5, and r goes to
        // 5. A row without an object counts as one.
        const int32_t rows = object ? object->SetRowIndex(r + 1) : 1;
        for (int32_t k = 1; k < rows && r + k < count; ++k)
            list->topLevelItem(r + k)->setText(0, QString::number(r + k + 1));
        r += std::max(rows, 1);
    }
}

bool CControlDlg::AskDeleteAll()
{
    const int answer =
        MessageBoxW(this, theApp.LoadText(IDS_DELETE_ALL), theApp.LoadText(IDS_CONFIRM), MB_YESNO | MB_ICONQUESTION);
    return answer == IDYES;
}

// Deletes the selected objects of a list or, with nothing selected and the user's consent, all of
// them. The question and ReadListSelection come before the lock: the first waits for the user, the
// second takes the lock itself.
void CControlDlg::DeleteListedObjects(QTreeWidget* list, bool counter)
{
    if (!list || theApp.m_MeasureChain.m_Count == 0)
        return;
    // The question is asked only when nothing is selected. If the answer is no, all stays false
    // and the walk below finds no selected row, so nothing is deleted.
    const bool all = list->selectedItems().isEmpty() && AskDeleteAll();
    // The selection decides what goes; read it as it is now.
    ReadListSelection(list, counter);
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        CMeasureChain& chain = theApp.m_MeasureChain;
        if (all && !counter) {
            // Every object goes, overlays and counted points included: the
            // counted points take their rows in the counter list with them.
            for (CMeasureBase* object = chain.m_Head; object; object = object->m_Next)
                if (object->m_Kind == MK_COUNTPOINTS)
                    object->DeleteRows();
            chain.RemoveAll();
            list->clear();
        } else {
            for (int32_t row = 0; row < list->topLevelItemCount();) {
                QTreeWidgetItem* item = list->topLevelItem(row);
                // The lookup goes by id, as several rows can belong to one object. Unselected rows
                // give null and are stepped over.
                CMeasureBase* object = all || item->isSelected() ? chain.GetById(RowId(item)) : nullptr;
                if (!object || (counter && object->m_Kind != MK_COUNTPOINTS)) {
                    ++row;
                    continue;
                }
                const int32_t before = list->topLevelItemCount();
                // A perpendicular or polyline loses the selected points and
                // stays while it keeps enough of them.
                if (all || !LosesPoints(*object) || !object->DeleteRows()) {
                    // The qualified call runs the base class's version even where a kind overrides
                    // DeleteRows, taking out the whole object's rows before the object leaves the
                    // chain.
                    object->CMeasureBase::DeleteRows();
                    chain.RemoveById(object->m_Id);
                }
                // Rows went: walk again from the top, past the rows kept.
                row = list->topLevelItemCount() < before ? 0 : row + 1;
            }
        }
        // Still under the lock, and after the walk, so the numbering has no gaps left by the
        // deleted rows.
        RenumberRows(list);
    }
    NotifyImageParamsChanged(1);
}

void CControlDlg::OnItemDelete(int32_t button)
{
    if (button == 0)
        DeleteListedObjects(m_MeasureList, false);
}

void CControlDlg::OnItemCountDelete(int32_t button)
{
    if (button == 0)
        DeleteListedObjects(m_CounterList, true);
}

// Proposes a file in the active camera's folder, named by the current time down to the
// millisecond. On Cancel it returns false and leaves path and type untouched.
bool CControlDlg::AskResultSavePath(uint32_t filterId, std::u16string& path, int32_t& type)
{
    QString proposed = QString::fromStdU16String(std::u16string(TextView(theApp.m_CurDir[theApp.m_ActiveCamera & 1])));
    if (!proposed.isEmpty() && !proposed.endsWith(u'/'))
        proposed += u'/';
    proposed += QDateTime::currentDateTime().toString(u"yyyyMMddhhmmsszzz");
    CSaveFileDialog dialog(this, theApp.LoadText(IDS_SAVE_TITLE), CFileUtil::NameFiltersFromText(theApp.LoadText(filterId)),
                           1, proposed, QStringLiteral("csv"));
    if (!dialog.Run())
        return false;
    path = dialog.ChosenPath();
    type = dialog.ChosenType();
    return true;
}

void CControlDlg::OnItemSave(int32_t button)
{
    if (button != 0 || theApp.m_MeasureChain.m_Count == 0)
        return;
    std::u16string path;
    int32_t mode = 0;
    if (!AskResultSavePath(IDS_MEASURE_FILTER, path, mode))
        return;
    // A type outside the known range falls back to the tab-separated form.
    if (mode < MEASURE_SAVE_TAB || mode > MEASURE_SAVE_RECORDS)
        mode = MEASURE_SAVE_TAB;
    // Only the records form is appended to an existing file.
    const int32_t append = mode == MEASURE_SAVE_RECORDS ? 1 : 0;
    if (!SaveMeasureData(theApp.m_MeasureChain, path.c_str(), mode, append, true))
        MessageBoxW(this, theApp.LoadText(IDS_SAVE_FAILED), QString(), MB_OK | MB_ICONERROR);
}
