// files.h on Win32: wide-character calls, share modes for locks, the
// CSIDL folders from the shell (or a test root, specialfolders.h).
#include "platform/files.h"

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/win32/specialfolders.h"
#include "platform/win32/system/winapi.h"

namespace {

// "*" and "?" without regard to ASCII letter case, over the long name only
// (the system's own matching also looks at the short 8.3 names).
bool Matches(const char* pattern, const char* name) {
  if (*pattern == '\0') return *name == '\0';
  if (*pattern == '*') {
    for (const char* rest = name;; ++rest) {
      if (Matches(pattern + 1, rest)) return true;
      if (*rest == '\0') return false;
    }
  }
  if (*name == '\0') return false;
  if (*pattern != '?' && std::tolower((unsigned char)*pattern) != std::tolower((unsigned char)*name)) return false;
  return Matches(pattern + 1, name + 1);
}

std::mutex rootLock;
std::string specialRoot;

// The lock files held by HoldLockFile, by the number handed out.
std::mutex locksLock;
std::vector<win32::Handle> locks;

}  // namespace

std::string NativePath(const std::string& path, bool matchExisting) {
  // The file system itself ignores letter case.
  std::string native = path;
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

bool GetFileInfo(const std::string& path, TFileInfo& info) {
  win32::FileData data;
  if (path.empty() || !win32::GetFileData(NativePath(path), data)) return false;
  info.Directory = data.Directory;
  info.ReadOnly = data.ReadOnly;
  // No run bit here: any file may be a program.
  info.Executable = !data.Directory;
  info.Size = data.Size;
  info.LastWrite = data.LastWrite;
  return true;
}

// Links are the Linux file system's: on Windows an entry is what it names.
bool GetEntryInfo(const std::string& path, TFileInfo& info) { return GetFileInfo(path, info); }

bool RegularFileAt(const std::string& path) {
  TFileInfo info;
  return GetFileInfo(path, info) && !info.Directory;
}

bool SetFileReadOnly(const std::string& path, bool readOnly) {
  return !path.empty() && win32::SetReadOnlyAttribute(NativePath(path), readOnly);
}

bool SetFileLastWrite(const std::string& path, std::time_t when) {
  return !path.empty() && win32::SetLastWriteTime(NativePath(path), when);
}

bool DeleteFileAt(const std::string& path) { return !path.empty() && win32::RemoveFile(NativePath(path)); }

bool FileLockedElsewhere(const std::string& path) {
  return !path.empty() && win32::SharingViolation(NativePath(path));
}

bool SameFile(const std::string& first, const std::string& second) {
  return !first.empty() && !second.empty() && win32::SameFile(NativePath(first), NativePath(second));
}

bool CreateFolder(const std::string& path) { return !path.empty() && win32::MakeFolder(NativePath(path, false)); }

bool CopyFileTo(const std::string& source, const std::string& target) {
  // Written beside the target and moved over it, so a running copy is never torn.
  const std::string to = NativePath(target);
  const std::string temp = to + ".part";
  // CopyFile keeps the source's attributes, as the Linux copy keeps its
  // permission bits.
  bool ok = win32::CopyFileOver(NativePath(source), temp) && win32::MoveFileReplacing(temp, to);
  if (!ok) {
    win32::SetReadOnlyAttribute(temp, false);
    win32::RemoveFile(temp);
  }
  return ok;
}

bool RenameFileTo(const std::string& source, const std::string& target) {
  return win32::MoveFileReplacing(NativePath(source), NativePath(target));
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  for (const std::string& name : win32::FileNames(NativePath(folder)))
    if (Matches(pattern.c_str(), name.c_str())) names.push_back(name);
  return names;
}

std::string SpecialFolderPath(int csidl) {
  if (csidl != CSIDL_PROGRAMS && csidl != CSIDL_STARTUP) return std::string();
  {
    std::lock_guard<std::mutex> hold(rootLock);
    if (!specialRoot.empty())
      return specialRoot + (csidl == CSIDL_STARTUP ? "/.config/autostart" : "/.local/share/applications");
  }
  return win32::SpecialFolder(csidl);
}

void SetSpecialFolderRoot(const std::string& root) {
  if (!root.empty()) {
    for (const char* folder : {"/.config", "/.config/autostart", "/.local", "/.local/share", "/.local/share/applications"})
      win32::MakeFolder(NativePath(root + folder));
  }
  std::lock_guard<std::mutex> hold(rootLock);
  specialRoot = root;
}

std::string WindowsFolderPath() {
  {
    std::lock_guard<std::mutex> hold(rootLock);
    if (!specialRoot.empty()) return specialRoot + "/.config";
  }
  return win32::WindowsDirectory();
}

std::string ProgramFilePath() { return win32::ModuleFileName(); }

bool ShellOpen(const std::string& target) {
  if (target.empty()) return false;
  bool address = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
  return win32::ShellExecuteOpen(address ? target : NativePath(target));
}

std::string HomeFolderPath() {
  {
    std::lock_guard<std::mutex> hold(rootLock);
    if (!specialRoot.empty()) return specialRoot;
  }
  return win32::SpecialFolder(win32::ProfileFolder);
}

int HoldLockFile(const std::string& path, bool* notLockable) {
  if (notLockable) {
    TFileInfo info;
    *notLockable = GetFileInfo(path, info) && info.Directory;
  }
  // A file opened with no sharing at all: the system closes it however the
  // process ends, and no other open succeeds meanwhile.
  win32::OpenResult opened = win32::OpenFile(NativePath(path), win32::Access::ReadWrite,
                                             win32::Disposition::OpenAlways, win32::Share::None);
  if (!opened.File) return -1;
  std::lock_guard<std::mutex> hold(locksLock);
  locks.push_back(opened.File);
  return int(locks.size() - 1);
}

void ReleaseLockFile(int handle) {
  std::lock_guard<std::mutex> hold(locksLock);
  if (handle < 0 || std::size_t(handle) >= locks.size() || !locks[std::size_t(handle)]) return;
  win32::CloseFile(locks[std::size_t(handle)]);
  locks[std::size_t(handle)] = nullptr;
}
