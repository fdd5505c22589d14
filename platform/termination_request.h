#pragma once

#include <functional>

namespace zaz {

// Runs `handler` on the UI thread whenever the user or the session asks the program to
// end from outside (Ctrl+C in its terminal, `kill`, the session closing); the last handler
// given counts. Call after the application object exists. Back-end: unix/.
void onTerminationRequest(std::function<void()> handler);

} // namespace zaz
