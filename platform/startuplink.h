#pragma once
// What differs between desktops in the program's shell: the link that makes
// the session start a program, the name of a program's file, and the end of
// the process at once.
#include <string>

// The file name, in the start-up folder, of the link of the program called
// name ("Tocsal.desktop" on Linux, "Tocsal.lnk" on Windows).
std::string StartupLinkFileName(const std::string& name);
// Writes at link a start-up link called name that starts target with no
// arguments in folder, over what is there. False when it cannot be written
// whole; a part written may be left.
bool WriteStartupLink(const std::string& link, const std::string& name, const std::string& target,
                      const std::string& folder);
// The lines of a program's help that say where the data folder called
// maker and the start-up link of the program called name are, each with
// an indented line after it for the caller's own words: data first.
std::string DataFolderHelp(const std::string& maker);
std::string StartupLinkHelp(const std::string& name);
// The help's lines on what plays the chimes and what picks their sound.
std::string ChimeSoundHelp();
// Whether the program answers its command line in a message box: a program
// without a console, whose standard streams nobody sees, and which reads
// no arguments but the ones it answers. Otherwise answers go to standard
// output and errors to standard error with an exit status.
bool AnswersInMessageBox();
// Whether link already holds exactly the link WriteStartupLink would write
// there (false where that cannot be told, so the link is written again).
bool StartupLinkIsCurrent(const std::string& link, const std::string& name, const std::string& target,
                          const std::string& folder);
// The file name of the program called name ("Tocsal", "Tocsal.exe").
std::string ProgramFileName(const std::string& name);
// Ends the process at once with status: no destructors, no exit handlers,
// no buffers flushed; the system releases what the process holds.
[[noreturn]] void EndProcessNow(int status);
