// How the welcome window waits for an announcement request: the request runs
// on its own thread while the user-interface thread keeps processing window
// events, sleeping in between instead of spinning.
#pragma once

#include <functional>

#include "net/http_request.h"

namespace lt::ui {

// A wait hook for HttpRequest called on the user-interface thread.
//  - wait(limit) runs a nested event loop that ends when `limit` has passed
//    (a single-shot timer) or once wake() has been called; a limit of zero
//    processes the pending events and returns.
//  - wake() may be called from any thread: it only records the wake-up and
//    posts a queued call that quits the running nested loop; it never blocks
//    on the user-interface thread.
//  - cancel() is true once `give_up` is (for example: the window has been
//    closed, nobody wants the answer any more) or once the application has
//    been told to end; the request is then abandoned at once.
// Once the application has been told to end (QCoreApplication::exit, which
// leaves every running event loop and lets no new one run), wait processes no
// more events: it sleeps until wake() or the limit, without spinning and
// without running handlers of a program that is ending, and the request is
// abandoned at the next check.
//
// Each hook has its own state; a wake-up left over from an earlier request
// of the same hook only ends one wait early.
WaitHook EventLoopWaitHook(std::function<bool()> give_up = {});

}  // namespace lt::ui
