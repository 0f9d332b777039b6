#pragma once
// A private home for a test process or a single test: the desktop folders
// (data root, autostart, menu entries) all lie below it, so nothing a test
// writes reaches the real ones.
#include <string>

// Makes a fresh folder <temp>/tocsal-<name>-XXXXXX and points HOME,
// XDG_DATA_HOME (<home>/.local/share) and XDG_CONFIG_HOME (<home>/.config)
// at it. Call it before anything asks for a folder. Throws when the folder
// cannot be made, so that no test goes on over the real home.
std::string MakeTestHome(const std::string& name);

// MakeTestHome, then the application on the offscreen platform, which reads
// the desktop paths from the home already set.
std::string StartWithTestHome(const std::string& name);

// The process's environment, on either system.
void SetTestEnv(const char* name, const std::string& value);
void UnsetTestEnv(const char* name);

// In a helper process a test started: the shell folders of the test's
// home (on Linux the inherited HOME and XDG variables do this by themselves).
void UseTestHomeOfParent();

// Removes the home with everything in it, read-only parts included.
void RemoveTestHome(const std::string& home);

// StartWithTestHome made once for the whole test process and removed when
// the process ends, for fixtures that share one home across their tests.
const std::string& ProcessTestHome(const std::string& name);
