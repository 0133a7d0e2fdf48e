// Shared helpers of the GTK tests: waiting on the main loop with a deadline, a test web context.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

namespace quillet::gtktest {

// Runs the default main context until pred() holds or the deadline passes; returns pred().
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds deadline = std::chrono::seconds(20));
// Runs the main context for the given time (to show that something does not happen).
void run_for(std::chrono::milliseconds time);
// One web context for the whole test program (scheme handlers stay with a context for its life).
WebKitWebContext* test_context();

}  // namespace quillet::gtktest
