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

std::int64_t TStream::Size() {
  std::int64_t here = Seek(0, soCurrent);
  std::int64_t end = Seek(0, soEnd);
  Seek(here, soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::int64_t copied = 0;
  std::vector<char> piece(std::size_t(std::min<std::int64_t>(std::max<std::int64_t>(count, 1), 65536)));
  while (copied < count) {
    std::int64_t n = std::min<std::int64_t>(count - copied, std::int64_t(piece.size()));
    source.ReadBuffer(piece.data(), n);
    WriteBuffer(piece.data(), n);
    copied += n;
  }
  return copied;
}

std::int64_t TMemoryStream::Read(void* buffer, std::int64_t count) {
  if (count <= 0 || position_ >= Size()) return 0;
  std::int64_t n = std::min(count, Size() - position_);
  std::memcpy(buffer, data_.data() + position_, std::size_t(n));
  position_ += n;
  return n;
}

std::int64_t TMemoryStream::Write(const void* buffer, std::int64_t count) {
  if (count <= 0) return 0;
  std::int64_t end = position_ + count;
  if (end > Size()) data_.resize(std::size_t(end));
  std::memcpy(data_.data() + position_, buffer, std::size_t(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(std::size_t(std::max<std::int64_t>(0, size)));
  position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

bool TMemoryStream::LoadFromFile(const std::string& fileName) {
  try {
    TFileStream file(fileName, fmOpenRead);
    std::string data(std::size_t(file.Size()), '\0');
    file.ReadBuffer(data.data(), std::int64_t(data.size()));
    data_ = std::move(data);
    position_ = 0;
    return true;
  } catch (...) {
    return false;
  }
}

bool TMemoryStream::SaveToFile(const std::string& fileName) const {
  try {
    TFileStream file(fileName, fmCreate);
    file.WriteBuffer(data_.data(), std::int64_t(data_.size()));
    return true;
  } catch (...) {
    return false;
  }
}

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
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw EFOpenError("Not a regular file " + fileName);
  }
  // The lock comes before the truncation, so a file held elsewhere stays
  // intact.
  int lock = share == fmShareExclusive ? LOCK_EX : share == fmShareDenyWrite ? LOCK_SH : 0;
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
  if (::ftruncate(fd_, off_t(size)) != 0) throw EStreamError("Out of disk space");
}

bool TFileStream::Flush() { return ::fsync(fd_) == 0; }
