#pragma once
// A test program ended by SIGINT, SIGTERM or SIGHUP (Ctrl-C, a run's end,
// timeout, a closed terminal) first removes the entries it made in the
// temporary folders (OwnTestEntries.h), then ends as the signal asks. So
// that nothing its threads go on making meanwhile stays, the removal runs in
// a second process, the program started again as a reaper (from the
// program that runs, also when its file was replaced or removed since it
// started): it stops the signalled process (every thread at once), removes
// its entries and sends the signal again, which then ends it. Only when the
// reaper cannot start does the process remove its entries itself, in one
// pass, saying so on standard error.
namespace zmtest {

// Called once, at the start of main.
void RemoveOwnTestEntriesOnSignals();

// Called first in main: in a process started as a reaper, does its work and
// ends the process; otherwise returns at once.
void RunAsEntryReaperWhenAsked();

}  // namespace zmtest
