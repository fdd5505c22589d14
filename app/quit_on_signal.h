#pragma once

// Quits the event loop cleanly on SIGINT, SIGTERM and SIGHUP: the program has no window
// of its own to close, so a terminal or the session is how it is told to stop.
void quitOnTerminationSignals();
