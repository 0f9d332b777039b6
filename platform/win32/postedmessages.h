#pragma once
// Main thread, once: the message-only window through which posted messages
// reach the main thread's loops. InitMainThreadCalls calls it.
void InitPostedMessages();
