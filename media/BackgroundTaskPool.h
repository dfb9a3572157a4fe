#pragma once
// A pool for the streaming threads of a media pipeline that runs as
// background work: each task gets a thread of its own, started at a lower
// scheduling priority (a higher nice value) than the thread that starts it,
// and ended when the task ends. Threads the task creates (an encoder's
// workers) inherit that priority, so a busy encoder gives way to the
// program's own time-critical threads. Because the threads are never reused,
// the lowered priority cannot reach another pipeline (an unprivileged
// program cannot raise a thread's priority again).
struct _GstTaskPool;
struct _GstMessage;

// A new pool (one reference) whose threads run niceIncrement nice steps
// below their starter (at most nice 19).
_GstTaskPool* NewBackgroundTaskPool(int niceIncrement);

// Bus helper: when message announces the creation of a streaming task, the
// task is given pool. Call it from the bus's synchronous handler.
void UseTaskPoolForNewTask(_GstMessage* message, _GstTaskPool* pool);
