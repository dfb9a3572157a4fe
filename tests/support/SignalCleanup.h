#pragma once
// A test program ended by SIGINT, SIGTERM or SIGHUP (Ctrl-C, a run's end,
// timeout, a closed terminal) first removes the entries it made in the
// temporary folders (OwnTestEntries.h), then ends as the signal asks.
namespace zmtest {

// Called once, at the start of main.
void RemoveOwnTestEntriesOnSignals();

}  // namespace zmtest
