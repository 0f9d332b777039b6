#pragma once
// A word between two starts of the program by the same user: the running
// instance listens on a local channel named after a key (the instance
// lock's path) in a folder that only this user can enter, and a later
// start asks it to come into view. The folder is the session's runtime
// folder when that is private to this user, else the fallback folder the
// caller names, made private here. Both ends also check that the other
// side belongs to the same user. Main thread only.
#include <functional>
#include <string>

// Listens for later starts; onStart runs from the event loop, once an
// interval at most however many later starts come at once. False, with one
// line on standard error, when the channel cannot be made; false without a
// word when there is no application object yet. Either way the program
// runs on without it. The key's lock must be held: a channel left behind
// by an instance that was killed is replaced.
bool ListenForLaterStarts(const std::string& key, const std::string& fallbackFolder, std::function<void()> onStart);
// Asks the instance listening for key to come into view and waits for its
// answer, trying again with growing pauses for about two seconds; false
// when none of this user answered in that time.
bool AskRunningInstanceToShow(const std::string& key, const std::string& fallbackFolder);
// The channel's name in its folder, and its whole path as chosen
// now (empty when no private folder can be had), for checks.
std::string LaterStartChannelName(const std::string& key);
std::string LaterStartChannelPath(const std::string& key, const std::string& fallbackFolder);
