#pragma once
// Under messages.h: each backend carries posted messages to the main
// thread in its own way; common/messages.cpp keeps the windows
// and delivers the messages that arrive.
#include "platform/messages.h"

// Main thread: the application's hook first, then the window's procedure
// unless the hook handled it; what either throws is dropped.
void DeliverPostedMessage(TMessage message);
