#pragma once
// Runs slow work on a worker thread while the modal wait dialog is shown:
//  1. a manual-reset event is made where the worker finds it;
//  2. the dialog is made, without a parent;
//  3. the worker thread starts;
//  4. the dialog runs modally;
//  5. the worker does its work, stores its result, sets the dialog's done
//     flag and then the event, and touches neither afterwards;
//  6. once the dialog has ended, the owner waits for the event without a
//     time-out, then destroys the event and the dialog.
// The done flag and the event are set on every path of the worker.
#include "app/LoadingDlg.h"
#include "platform/Event.h"

#include <QString>
#include <functional>
#include <memory>

void RunBehindWaitDialog(CLoadingDlg*& dialogSlot, std::unique_ptr<CEvent>& eventSlot,
                         const std::function<void()>& work, const QString& waitText = {});
