// RunMainLoop: a window program's main loop, ended politely by the session; PumpPendingEvents.
#pragma once

#include <functional>

namespace quillet::shell {

// Runs gtk_main() until something quits it. Meanwhile SIGTERM and SIGHUP call `close`, so a
// session that ends the program gets the same close as the window's close button.
void RunMainLoop(std::function<void()> close);

// Handles the events already waiting (at most kMaxPumpedEvents, so that a stream of them cannot
// hold the caller for ever) and returns; what script objects call "process messages".
inline constexpr int kMaxPumpedEvents = 10000;
void PumpPendingEvents();

}  // namespace quillet::shell
