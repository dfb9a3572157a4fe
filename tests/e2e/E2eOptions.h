// The options dialog as a user goes through it from the control panel: the
// real dialog opens on item 5, change sets its pages, and OK closes it.
#pragma once

#include <cstdint>
#include <functional>

class CMainDlg;
class COptionSetDlg;

namespace zmtest {

// The options item of the control panel.
constexpr int32_t kOptionsItem = 5;

// Opens the options from the panel, lets change set its pages and presses
// OK (the pages are written back and the main window re-lays itself out).
void ChangeOptions(CMainDlg& main, const std::function<void(COptionSetDlg&)>& change);

}  // namespace zmtest
