// files.h on POSIX: names are created with O_NOFOLLOW, replaced by
// rename(2), opened with O_NONBLOCK and checked with fstat before use;
// locks are flock(2). The Windows folders of CSIDL are the XDG folders,
// and a document opens through QDesktopServices.
#include "platform/files.h"

#include <string>
#include <vector>

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <pwd.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// An empty path becomes "/", so XdgFolder and SpecialFolderPath test for empty before they append
// to a folder.
std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path (others
// are to be ignored), else the default below the home folder.
std::string XdgFolder(const char* variable, const char* belowHome) {
  std::string value = Environment(variable);
  if (!value.empty() && value.front() == '/') return value;
  std::string home = HomeFolderPath();
  return home.empty() ? std::string() : WithSlash(home) + belowHome;
}

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Folders whose names came from outside the program, longest first.
std::vector<std::string> OutsideRoots() {
  // Worked out once per process, while the home and XDG folders are read from the environment
  // again on each call.
  static const std::string programFolder = [] {
    std::string file = ProgramFilePath();
    std::size_t cut = file.rfind('/');
    return cut == std::string::npos ? std::string() : file.substr(0, cut);
  }();
  std::vector<std::string> roots;
  for (std::string root : {HomeFolderPath(), XdgFolder("XDG_DATA_HOME", ".local/share"),
                           XdgFolder("XDG_CONFIG_HOME", ".config"), programFolder}) {
    root = WithoutSlash(root);
    // Only a root that holds a backslash needs protecting; for the others plain Slashes gives the
    // same result. An empty root or "/" is dropped too.
    if (root.size() > 1 && root.find('\\') != std::string::npos) roots.push_back(root);
  }
  // With nested roots the inner one must be tried first, or the outer would match and the
  // backslash in the inner folder's name would be turned.
  std::sort(roots.begin(), roots.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  return roots;
}

// "\" becomes "/" except inside a leading folder that came from outside.
std::string SlashesOutsideRoots(const std::string& path) {
  for (const std::string& root : OutsideRoots()) {
    if (path.compare(0, root.size(), root) != 0) continue;
    // The root must end at a separator: with root "/home/a\b", the path "/home/a\bc" is no match,
    // while "/home/a\b\docs\x" becomes "/home/a\b/docs/x".
    if (path.size() > root.size() && path[root.size()] != '/' && path[root.size()] != '\\') continue;
    return root + Slashes(path.substr(root.size()));
  }
  return Slashes(path);
}

// Asks the open descriptor, so the answer holds for the file that was opened even if its name is
// replaced meanwhile.
bool IsRegular(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

// Turns the separators, then, if nothing has that exact name and matchExisting is set, looks for
// an entry that differs only in case. Only the last component is matched this way; the folder
// before it must be spelled exactly. With just "docs/readme.txt" on disk, "docs\Readme.TXT" gives
// "docs/readme.txt". Without a match the converted path comes back, so callers can still create
// it.
std::string NativePath(const std::string& path, bool matchExisting) {
  std::string native = SlashesOutsideRoots(path);
  if (!matchExisting || native.empty() || Exists(native)) return native;
  std::string trimmed = native;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::size_t cut = trimmed.find_last_of('/');
  // "a" is looked up in ".", "/a" in "/" and "x/a" in "x".
  std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : trimmed.substr(0, cut));
  std::string name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return native;
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    // The first match wins; readdir promises no order, so among names differing only in case any
    // may be chosen.
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  if (found.empty()) return native;
  return (cut == std::string::npos ? "" : trimmed.substr(0, cut + 1)) + found;
}

// Follows links and describes the target. On failure info is left untouched. ReadOnly and
// Executable reflect the owner's mode bits, not what the current user may do.
bool GetFileInfo(const std::string& path, TFileInfo& info) {
  struct stat st {};
  if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0) return false;
  info.Directory = S_ISDIR(st.st_mode);
  info.ReadOnly = (st.st_mode & S_IWUSR) == 0;
  info.Executable = (st.st_mode & S_IXUSR) != 0;
  info.Size = std::int64_t(st.st_size);
  info.LastWrite = st.st_mtime;
  return true;
}

// Like GetFileInfo, but a link is described as itself: never a directory, read-only or executable.
bool GetEntryInfo(const std::string& path, TFileInfo& info) {
  struct stat st {};
  if (path.empty() || ::lstat(NativePath(path).c_str(), &st) != 0) return false;
  info.Directory = S_ISDIR(st.st_mode);
  info.ReadOnly = !S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
  info.Executable = S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
  info.Size = std::int64_t(st.st_size);
  info.LastWrite = st.st_mtime;
  return true;
}

bool RegularFileAt(const std::string& path) {
  struct stat st {};
  return !path.empty() && ::stat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool SetFileReadOnly(const std::string& path, bool readOnly) {
  // The entry itself, whatever replaces the name meanwhile: a link opens
  // as the link and is refused below.
  int fd = ::open(NativePath(path).c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (ok) {
    // Only the owner's write bit changes: 0644 becomes 0444 and back, 0664 becomes 0464.
    mode_t mode = readOnly ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
    // fchmod refuses an O_PATH descriptor, so the change goes through its /proc entry, which leads
    // to the file just checked. The mask drops the file type bits.
    ok = ::chmod(("/proc/self/fd/" + std::to_string(fd)).c_str(), mode & 07777) == 0;
  }
  ::close(fd);
  return ok;
}

bool SetFileLastWrite(const std::string& path, std::time_t when) {
  if (path.empty()) return false;
  // The access time stays as it is; the write time is set in whole seconds.
  const timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  return ::utimensat(AT_FDCWD, NativePath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool DeleteFileAt(const std::string& path) {
  if (path.empty()) return false;
  return ::unlink(NativePath(path).c_str()) == 0;
}

bool FileLockedElsewhere(const std::string& path) {
  if (path.empty()) return false;
  // Non-blocking, so that a pipe or device under that name cannot hang us.
  int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  // flock belongs to the open file, so a lock this process holds through HoldLockFile is reported
  // too. Other errors do not count as locked. If the lock is obtained here, the close below gives
  // it up.
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a {}, b {};
  if (first.empty() || second.empty()) return false;
  if (::stat(NativePath(first).c_str(), &a) != 0 || ::stat(NativePath(second).c_str(), &b) != 0) return false;
  // Device and inode together identify a file, so hard links and links to one file compare equal.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CreateFolder(const std::string& path) {
  if (path.empty()) return false;
  // The name is taken as given: with matching, asking for "Data" beside "data" would try to create
  // "data" and fail.
  return ::mkdir(NativePath(path, false).c_str(), 0755) == 0;
}

bool CopyFileTo(const std::string& source, const std::string& target) {
  std::string from = NativePath(source);
  std::string to = NativePath(target);
  // O_NONBLOCK keeps the open from waiting on a pipe; the fstat below then refuses it.
  int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // Write beside the target and rename, so a running copy is never torn.
  // The part file is always a new one: whatever had its name (a link, a
  // stale part) goes first.
  std::string temp = to + ".part";
  ::unlink(temp.c_str());
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    // write may take less than asked: if 40000 of 65536 bytes go out, the next round starts at
    // 40000 with 25536 left.
    for (ssize_t done = 0; done < n && ok;) {
      ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // The umask may have cut the mode at creation, so it is set again. The call stands before "&&
  // ok" so that it, and the close below, run even after a failed copy.
  ok = ::fchmod(out, st.st_mode & 0777) == 0 && ok;
  // close can report a late write error, so it must come before the rename.
  ok = ::close(out) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), to.c_str()) == 0;
  // On failure the part file goes and the target keeps its old content.
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

// An existing target file is replaced; a move to another file system fails.
bool RenameFileTo(const std::string& source, const std::string& target) {
  return ::rename(NativePath(source).c_str(), NativePath(target).c_str()) == 0;
}

// Returns bare names in directory order, unsorted. A folder that cannot be opened gives an empty
// list.
std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::string native = NativePath(folder);
  DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
  if (!dir) return names;
  std::string base = WithSlash(native);
  while (dirent* entry = ::readdir(dir)) {
    // Case is ignored, and a leading dot must be matched explicitly: "*.txt" skips ".a.txt".
    if (::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    struct stat st {};
    if (::stat((base + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

std::string HomeFolderPath() {
  std::string home = Environment("HOME");
  if (!home.empty()) return home;
  // As the XDG base directory rules expect without HOME (root started by
  // a service, for one).
  if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && user->pw_dir[0]) return user->pw_dir;
  return std::string();
}

// Only these two identifiers are known, others give an empty string. With HOME "/home/u" and no
// XDG variables, CSIDL_PROGRAMS gives "/home/u/.local/share/applications". The folder is not
// created here.
std::string SpecialFolderPath(int csidl) {
  if (csidl == CSIDL_PROGRAMS) {
    std::string data = XdgFolder("XDG_DATA_HOME", ".local/share");
    return data.empty() ? data : WithSlash(data) + "applications";
  }
  if (csidl == CSIDL_STARTUP) {
    std::string config = XdgFolder("XDG_CONFIG_HOME", ".config");
    return config.empty() ? config : WithSlash(config) + "autostart";
  }
  return std::string();
}

std::string WindowsFolderPath() { return XdgFolder("XDG_CONFIG_HOME", ".config"); }

std::string ProgramFilePath() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  // readlink adds no terminating zero, so the length must come from n.
  return std::string(buffer, std::size_t(n));
}

bool ShellOpen(const std::string& target) {
  if (target.empty()) return false;
  QString text = QString::fromStdString(Slashes(target));
  // "mailto:" is tested apart because it has no "://". Anything else is a file path, where
  // fromLocalFile keeps characters such as "#" part of the name.
  QUrl url = text.contains("://") || text.startsWith("mailto:") ? QUrl(text) : QUrl::fromLocalFile(text);
  QDesktopServices::openUrl(url);
  return true;
}

// Returns a descriptor that holds the lock until ReleaseLockFile closes it, or -1. notLockable,
// which may be null, tells a name that cannot serve as a lock file from a lock that is merely
// taken.
int HoldLockFile(const std::string& path, bool* notLockable) {
  if (notLockable) *notLockable = false;
  int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    // A link (ELOOP), a folder (EISDIR), a pipe without a reader (ENXIO),
    // a path through a file (ENOTDIR); a read-only place is not one.
    if (notLockable) *notLockable = errno == ELOOP || errno == EISDIR || errno == ENXIO || errno == ENOTDIR;
    return -1;
  }
  if (!IsRegular(fd)) {
    if (notLockable) *notLockable = true;
    ::close(fd);
    return -1;
  }
  // Does not wait. notLockable stays false here, since the file itself is suitable.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Closing drops the lock; the file stays on disk. The -1 of a failed HoldLockFile may be passed.
void ReleaseLockFile(int handle) {
  if (handle >= 0) ::close(handle);
}
