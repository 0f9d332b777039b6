#pragma once
// Test substitute for the user's shell folders: CSIDL_PROGRAMS becomes
// <root>\Start Menu\Programs and CSIDL_STARTUP its Startup folder, both
// made at once since the system's always exist. An empty root restores the
// system's folders. (On Linux HOME and the XDG variables do this.)
#include <string>

void SetSpecialFolderRoot(const std::string& root);
