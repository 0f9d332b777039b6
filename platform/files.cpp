/*
 * Wraps POSIX file calls and a few Qt desktop lookups behind plain strings. The functions that
 * work on files or folders first pass their paths through NativePath, which settles separators and
 * letter case, and then make the system call on the result. Failed system calls come back as
 * false, -1 or an empty value. Nothing is remembered between calls, but a descriptor obtained from
 * HoldLockFile stays open until it is given to ReleaseLockFile.
 */
#include "platform/files.h"

#include <QDesktopServices>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Slashes(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// Uses lstat, so a symbolic link whose target is gone still counts as existing and NativePath
// keeps its spelling.
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

// Only the last component is matched loosely; the folder before it must already be spelled right.
// With only docs/notes.txt on disk, "docs\Notes.TXT" is searched for in "docs" and gives
// "docs/notes.txt". Without a match the slashed path comes back unchanged, so callers can still
// create that name.
std::string NativePath(const std::string& path, bool matchExisting) {
  std::string native = Slashes(path);
  if (!matchExisting || native.empty() || Exists(native)) return native;
  std::string trimmed = native;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  std::size_t cut = trimmed.find_last_of('/');
  // "notes" is looked up in ".", "/notes" in "/", and "docs/notes" in "docs".
  std::string folder = cut == std::string::npos ? "." : (cut == 0 ? "/" : trimmed.substr(0, cut));
  std::string name = cut == std::string::npos ? trimmed : trimmed.substr(cut + 1);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return native;
  std::string found;
  while (dirent* entry = ::readdir(dir)) {
    // If several names differ only in case, the first one readdir delivers wins, and that order is
    // not defined.
    if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  if (found.empty()) return native;
  return (cut == std::string::npos ? "" : trimmed.substr(0, cut + 1)) + found;
}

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

bool SetFileReadOnly(const std::string& path, bool readOnly) {
  std::string native = NativePath(path);
  struct stat st {};
  if (::stat(native.c_str(), &st) != 0) return false;
  mode_t mode = readOnly ? (st.st_mode & ~S_IWUSR) : (st.st_mode | S_IWUSR);
  // st_mode also carries the file type; the mask leaves just the permission bits for chmod.
  return ::chmod(native.c_str(), mode & 07777) == 0;
}

bool SetFileLastWrite(const std::string& path, std::time_t when) {
  if (path.empty()) return false;
  // The first entry is the access time, left as it is; the second is the modification time.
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
  int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // flock locks belong to the open file, so this separate open also conflicts with a lock held by
  // this very process. A lock gained here is dropped by the close below.
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

bool SameFile(const std::string& first, const std::string& second) {
  struct stat a {}, b {};
  if (first.empty() || second.empty()) return false;
  if (::stat(NativePath(first).c_str(), &a) != 0 || ::stat(NativePath(second).c_str(), &b) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CreateFolder(const std::string& path) {
  if (path.empty()) return false;
  // Matching is off so that the new folder keeps the requested letter case, even beside a name
  // differing only in case.
  return ::mkdir(NativePath(path, false).c_str(), 0755) == 0;
}

bool CopyFileTo(const std::string& source, const std::string& target) {
  std::string from = NativePath(source);
  std::string to = NativePath(target);
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  // Write beside the target and rename, so a running copy is never torn.
  std::string temp = to + ".part";
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 0777);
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
    // write may take less than asked: if 40000 of 65536 bytes go out, the next round offers the
    // remaining 25536.
    for (ssize_t done = 0; done < n && ok;) {
      ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) ok = false;
      else done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // The umask may have removed bits when the file was created, so they are set again. Here and at
  // the close, the call stands before "&& ok" so that it runs even after a failure.
  ok = ::fchmod(out, st.st_mode & 0777) == 0 && ok;
  ok = ::close(out) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), to.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool RenameFileTo(const std::string& source, const std::string& target) {
  return ::rename(NativePath(source).c_str(), NativePath(target).c_str()) == 0;
}

std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  std::string native = NativePath(folder);
  DIR* dir = ::opendir(native.empty() ? "." : native.c_str());
  if (!dir) return names;
  std::string base = WithSlash(native);
  while (dirent* entry = ::readdir(dir)) {
    // FNM_PERIOD keeps "*" from matching names with a leading dot.
    if (::fnmatch(pattern.c_str(), entry->d_name, FNM_CASEFOLD | FNM_PERIOD) != 0) continue;
    struct stat st {};
    if (::stat((base + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(entry->d_name);
  }
  ::closedir(dir);
  return names;
}

std::string SpecialFolderPath(int csidl) {
  if (csidl == CSIDL_PROGRAMS) {
    QString path = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    return path.isEmpty() ? std::string() : path.toStdString();
  }
  if (csidl == CSIDL_STARTUP) {
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? std::string() : config.toStdString() + "/autostart";
  }
  return std::string();
}

std::string WindowsFolderPath() {
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config.toStdString();
}

std::string ProgramFilePath() {
  char buffer[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return std::string();
  return std::string(buffer, std::size_t(n));
}

bool ShellOpen(const std::string& target) {
  if (target.empty()) return false;
  QString text = QString::fromStdString(Slashes(target));
  QUrl url = text.contains("://") || text.startsWith("mailto:") ? QUrl(text) : QUrl::fromLocalFile(text);
  QDesktopServices::openUrl(url);
  return true;
}

int HoldLockFile(const std::string& path) {
  int fd = ::open(NativePath(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  // Fails at once instead of waiting for the holder. The lock lasts as long as the descriptor,
  // which is therefore returned open.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void ReleaseLockFile(int handle) {
  if (handle >= 0) ::close(handle);
}
