#pragma once

// Runs a blocking piece of work (a network exchange) on a thread of its own while the calling
// thread's event loop keeps turning, so that windows repaint and take clicks and close
// requests meanwhile. Returns once the work has ended.
//
// When the calling thread's event loops are ended from outside (the application quits), the
// cancellation flag handed to the work is raised and the work is waited for: it must watch
// the flag (a transfer's progress callback) and give up soon.

#include <atomic>
#include <functional>

// True when the work ran to its end without being asked to stop.
bool QynRunAside(const std::function<void(const std::atomic<bool> &i_Cancelled)> &i_Work);

// Whether the calling thread runs a work of QynRunAside that was asked to stop: a transfer
// deep inside the work checks it without the flag being handed down.
bool QynRunAsideCancelled();

// Asks every work that QynRunAside runs for the calling thread (nested calls included) to stop,
// and waits until each has ended: whatever they used is free for the caller afterwards.
void QynRunAsideStopAndWait();
