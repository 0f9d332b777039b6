// The start with the session as a shell link (Tocsal.lnk) in the Startup
// folder.
#include "platform/startuplink.h"

#include "platform/files.h"
#include "platform/win32/system/winapi.h"

// A shell link (.lnk) made with IShellLinkW and saved through IPersistFile.
std::string StartupLinkFileName(const std::string& name) { return name + ".lnk"; }

std::string DataFolderHelp(const std::string& maker) {
  return "  %APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\" + maker + "\\\n";
}

std::string StartupLinkHelp(const std::string& name) {
  return "  %APPDATA%\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\" + StartupLinkFileName(name) + "\n";
}

std::string ChimeSoundHelp() { return "The chimes play through the MIDI synthesizer of Windows.\n"; }

// A program of the Windows subsystem has no console: its streams go
// nowhere a user looks.
bool AnswersInMessageBox() { return true; }

// A shell link holds more than its target (times, the item list): it is
// written again on every start.
bool StartupLinkIsCurrent(const std::string&, const std::string&, const std::string&, const std::string&) {
  return false;
}

bool WriteStartupLink(const std::string& link, const std::string&, const std::string& target,
                      const std::string& folder) {
  return win32::CreateShortcut(NativePath(link), NativePath(target), "", NativePath(folder), "");
}

std::string ProgramFileName(const std::string& name) { return name + ".exe"; }

void EndProcessNow(int status) { win32::TerminateNow(unsigned(status)); }
