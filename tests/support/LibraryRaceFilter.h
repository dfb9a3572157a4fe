#pragma once
// ThreadSanitizer reports that lie wholly inside the libraries the program
// uses (Qt, GLib, GStreamer and the codecs it loads, GDAL under OpenCV)
// are left out; every report with an access of our own code stays.
// These libraries are not built with ThreadSanitizer: it sees only the
// calls they make into the C library (allocation, copies, pthread locks),
// never the futex-based locks and atomics that order those calls between
// their threads, so their own hand-offs look like races. A report is left
// out when each of its accesses (each lock taken, for a lock-order report)
// was made by one of those libraries' own code: the first frame below
// ThreadSanitizer's runtime lies in one of them. Our frames further down
// the stack, calling into the library, do not matter; an access our own
// code makes is never left out, whatever the other side did.
namespace zmtest {

// Puts the filter in place (it lives in the same object file, which this
// call links in). Does nothing without ThreadSanitizer.
void UseLibraryRaceFilter();

}  // namespace zmtest
