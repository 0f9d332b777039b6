#pragma once
// Test substitute for the user's folders: CSIDL_PROGRAMS becomes
// <root>/.local/share/applications, CSIDL_STARTUP <root>/.config/autostart
// and the Windows folder <root>/.config, the places where a Linux test home
// has them, so that the tests find the data root at the same place below
// their home on both systems. They are made at once, since the system's
// always exist. An empty root restores the system's folders.
#include <string>

void SetSpecialFolderRoot(const std::string& root);
