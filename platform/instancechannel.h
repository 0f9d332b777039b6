#pragma once
// A word between two starts of the program by the same user: the running
// instance listens on a local socket named after a key (the instance
// lock's path), and a later start asks it to come into view. Both ends
// check that the other side belongs to the same user; nothing is written
// to disk (the socket is in the abstract namespace). Main thread only.
#include <functional>
#include <string>

// Listens for later starts; onStart runs from the event loop for each one.
// False when the socket cannot be made or there is no application object
// yet (the program then runs without it).
bool ListenForLaterStarts(const std::string& key, std::function<void()> onStart);
// Asks the instance listening for key to come into view; false when none
// of this user answers. Never waits for more than a moment.
bool AskRunningInstanceToShow(const std::string& key);
// The channel's name in the abstract namespace (without its leading zero
// byte), for checks.
std::string LaterStartChannelName(const std::string& key);
