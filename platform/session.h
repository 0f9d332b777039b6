#pragma once
// The end of the desktop session as calls on the main thread. onQuery runs
// when the session manager asks whether the session may end; answering false
// asks it to cancel where it lets us. onEnd runs when the application is
// asked to quit (the session manager's quit request, or a quit from the
// toolkit); answering true takes the request over, and the program then ends
// its own way. Should the event loop end by other means than
// TApplication::Terminate, onEnd runs once more there, unless it ran before.
//
// A lost display is the end of the session too: onEnd runs then, once, on
// the main thread, rather than the process ending under its still running
// worker threads; it should end the program its own way. Should it return, the process ends at once with
// status 1, without exit()'s destructors.
#include <functional>

// Main thread, after the application object exists. A second call replaces
// the handlers.
void InstallSessionEndHandlers(std::function<bool()> onQuery, std::function<bool()> onEnd);
