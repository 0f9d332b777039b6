#include "platform/session.h"

#include <functional>

#include "platform/signals.h"

// --- Session end and termination signals: console control events and
// WM_QUERYENDSESSION come with the windows.
void InstallSessionEndHandlers(std::function<bool()> onQuery, std::function<bool()> onEnd) {}
void HoldTerminationSignals() {}
void ReleaseTerminationSignals() {}
void InstallTerminationSignals(std::function<void(int signal)> onSignal) {}
