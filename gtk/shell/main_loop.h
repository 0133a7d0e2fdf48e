// RunMainLoop: a window program's main loop, ended politely by the session.
#pragma once

#include <functional>

namespace quillet::shell {

// Runs gtk_main() until something quits it. Meanwhile SIGTERM and SIGHUP call `close`, so a
// session that ends the program gets the same close as the window's close button.
void RunMainLoop(std::function<void()> close);

}  // namespace quillet::shell
