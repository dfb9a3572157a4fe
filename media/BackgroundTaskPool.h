#pragma once
// A pool for the streaming threads of a media pipeline that runs as
// background work: each task gets a thread of its own, started at a lower
// scheduling priority (a higher nice value) than the thread that starts it,
// and ended when the task ends. Threads the task creates (an encoder's
// workers) inherit that priority, so a busy encoder gives way to the
// program's own time-critical threads. Because the threads are never reused,
// the lowered priority cannot reach another pipeline (an unprivileged
// program cannot raise a thread's priority again). The same holds for a
// thread that a lowered thread starts in GLib's shared pool: GLib cannot
// raise it either, and it stays lowered for whatever the pool runs next.
// GStreamer starts one when a sink reports its preroll, so the element that
// feeds the sink keeps its default pool.
struct _GstTaskPool;
struct _GstMessage;
struct _GstElement;

// A new pool (one reference) whose threads run niceIncrement nice steps
// below their starter (at most nice 19).
_GstTaskPool* NewBackgroundTaskPool(int niceIncrement);

// Bus helper: when message announces the creation of a streaming task of
// any element but keep, the task is given pool. Call it from the bus's
// synchronous handler.
void UseTaskPoolForNewTask(_GstMessage* message, _GstTaskPool* pool, const _GstElement* keep);
