// The profile file written on POSIX: a new file beside it, renamed over it.
#include "platform/inifile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "platform/files.h"

namespace {

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += std::size_t(n);
  }
  return true;
}

}  // namespace

bool TIniFile::UpdateFile() {
  std::string text;
  for (const std::string& line : lines_) text += line + "\r\n";
  const std::string target = NativePath(fileName_);
  const std::string temp = target + ".new";
  // Always a new file, renamed over the old name: whatever had either name
  // (a link to a file elsewhere, for one) is replaced, never written into.
  ::unlink(temp.c_str());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}
