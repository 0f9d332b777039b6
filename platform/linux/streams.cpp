// File streams on POSIX descriptors.
#include "platform/streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "platform/files.h"

// Reads and writes regular files only. The mode picks the open flags and the share picks an
// advisory lock, which lasts until the destructor closes the descriptor. Read and Write carry on
// after partial transfers and return the bytes moved, so a short count is the caller's only sign
// of end of file or an error; the constructor and SetSize throw instead.
TFileStream::TFileStream(const std::string& fileName, int mode, int share) {
  std::string path = NativePath(fileName, mode != fmCreate);
  // Never blocking, so that a pipe or device under the name cannot hang
  // the program; and a name that is written is never followed as a link.
  int flags = O_CLOEXEC | O_NONBLOCK;
  if (mode == fmCreate) {
    flags |= O_RDWR | O_CREAT | O_NOFOLLOW;
  } else if ((mode & 3) == fmOpenWrite) {
    flags |= O_WRONLY | O_NOFOLLOW;
  } else if ((mode & 3) == fmOpenReadWrite) {
    flags |= O_RDWR | O_NOFOLLOW;
  } else {
    flags |= O_RDONLY;
  }
  fd_ = ::open(path.c_str(), flags, 0644);
  if (fd_ < 0) throw EFOpenError("Cannot open file " + fileName);
  struct stat st {};
  // A constructor that throws gets no destructor call, so each failure from here on closes the
  // descriptor itself.
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("Not a regular file " + fileName);
  }
  // The lock comes before the truncation, so a file held elsewhere stays
  // intact.
  int lock = share == fmShareExclusive ? LOCK_EX : share == fmShareDenyWrite ? LOCK_SH : 0;
  // LOCK_NB fails at once instead of waiting for the holder. Other share values give 0 and take no
  // lock.
  if (lock && ::flock(fd_, lock | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("File in use");
  }
  if (mode == fmCreate && ::ftruncate(fd_, 0) != 0) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("Cannot open file " + fileName);
  }
}

TFileStream::~TFileStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  while (total < count) {
    ssize_t n = ::read(fd_, static_cast<char*>(buffer) + total, std::size_t(count - total));
    if (n < 0 && errno == EINTR) continue;
    // Zero is end of file: asking for 100 bytes with 60 left returns 60.
    if (n <= 0) break;
    total += n;
  }
  return total;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  std::int64_t total = 0;
  while (total < count) {
    ssize_t n = ::write(fd_, static_cast<const char*>(buffer) + total, std::size_t(count - total));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    total += n;
  }
  return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  off_t result = ::lseek(fd_, off_t(offset), whence);
  return result < 0 ? -1 : std::int64_t(result);
}

void TFileStream::SetSize(std::int64_t size) {
  // Growing fills with zeros, and the file position stays where it was.
  if (::ftruncate(fd_, off_t(size)) != 0) throw EStreamError("Out of disk space");
}

bool TFileStream::Flush() { return ::fsync(fd_) == 0; }
