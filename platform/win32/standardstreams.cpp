#include "platform/standardstreams.h"

// A Windows program of the GUI subsystem has no standard streams to guard.
void OpenClosedStandardStreams() {}
