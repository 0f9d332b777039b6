#pragma once
// File system calls in the form the program needs them. Paths may use "\"
// or "/" as separators; NativePath turns them into the operating system's
// form. Names match without regard to letter case in their last component:
// an exact match first, then a case-insensitive one in the same folder.
// A folder that came from the environment (the home folder, the XDG data
// and configuration folders) and the program's own folder are taken as they
// are at the start of a path: a "\" there is part of a name.
//
// Nothing here writes through a symbolic link or waits on a special file:
// names are created so that a link in their place fails the call,
// replaced by renaming a new file over them, removed with the link itself;
// files are opened without blocking and used only when they are regular.
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

constexpr int CSIDL_PROGRAMS = 2;
constexpr int CSIDL_STARTUP = 7;

std::string NativePath(const std::string& path, bool matchExisting = true);

struct TFileInfo {
  bool Directory = false;
  bool ReadOnly = false;  // the owner's write bit is clear
  bool Executable = false;  // the owner's run bit is set (any file where files have none)
  std::int64_t Size = 0;
  std::time_t LastWrite = 0;  // seconds since 1970, universal time
};

// False when nothing exists at path. Follows a symbolic link.
bool GetFileInfo(const std::string& path, TFileInfo& info);
// The entry itself: a symbolic link is described, not its target (a link
// is no directory and never read-only).
bool GetEntryInfo(const std::string& path, TFileInfo& info);
// A regular file is at path, behind any symbolic links.
bool RegularFileAt(const std::string& path);
// Sets or clears the owner's write bit of a regular file; false for a
// symbolic link, whose target is left alone.
bool SetFileReadOnly(const std::string& path, bool readOnly);
// Sets the modification time of the file at path itself (never a link's
// target).
bool SetFileLastWrite(const std::string& path, std::time_t when);
bool DeleteFileAt(const std::string& path);
// True when another open of the file holds one of our advisory locks (the
// state in which a delete would fail on a system with mandatory sharing).
bool FileLockedElsewhere(const std::string& path);
// True when both paths name the same existing file.
bool SameFile(const std::string& first, const std::string& second);
bool CreateFolder(const std::string& path);
// Copies bytes and permission bits (the run bit included) of a regular
// file; replaces target (a link there is replaced, not followed).
bool CopyFileTo(const std::string& source, const std::string& target);
// Atomic replacement of target by source within one file system.
bool RenameFileTo(const std::string& source, const std::string& target);
// Names of the files (not folders) in folder whose names match pattern ("*"
// and "?" wildcards, letter case ignored), in directory order.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern);

// The user's home folder: HOME, else the user's entry in the password
// database. Empty when neither names one.
std::string HomeFolderPath();
// The user's folders: CSIDL_PROGRAMS is the XDG applications folder,
// CSIDL_STARTUP the XDG autostart folder. Empty when unknown.
std::string SpecialFolderPath(int csidl);
// The user's configuration folder (where an older version kept settings).
std::string WindowsFolderPath();
// The running program's own file.
std::string ProgramFilePath();
// Hands a file, folder or web address to the desktop's default handler.
bool ShellOpen(const std::string& target);

// An exclusive advisory lock held open until ReleaseLockFile or the end of
// the process, however it ends. Gives -1 when another process holds it or
// the file cannot be opened; notLockable, when given, is set when path is
// no regular file that can be locked (a link, a pipe, a folder, or a path
// through something that is not a folder).
int HoldLockFile(const std::string& path, bool* notLockable = nullptr);
void ReleaseLockFile(int handle);
