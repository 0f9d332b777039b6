#include "platform/streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/win32/winapi.h"

// The stream keeps the system's handle in its descriptor field.
static_assert(sizeof(win32::Handle) <= sizeof(int), "a 32-bit build");

namespace {

win32::Handle HandleOf(int fd) { return reinterpret_cast<win32::Handle>(std::intptr_t(fd)); }

}  // namespace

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
  using win32::Access;
  using win32::Disposition;
  Access access = mode == fmCreate                  ? Access::ReadWrite
                  : (mode & 3) == fmOpenWrite       ? Access::Write
                  : (mode & 3) == fmOpenReadWrite   ? Access::ReadWrite
                                                    : Access::Read;
  // The sharing mode is the lock: exclusive shares nothing, deny-write
  // shares reading. Creating with an exclusive lock truncates only once the
  // open has succeeded, so a file held elsewhere stays intact.
  win32::Share sharing = share == fmShareExclusive  ? win32::Share::None
                         : share == fmShareDenyWrite ? win32::Share::Read
                                                     : win32::Share::All;
  win32::OpenResult opened = win32::OpenFile(NativePath(fileName), access,
                                             mode == fmCreate ? Disposition::CreateAlways : Disposition::OpenExisting,
                                             sharing);
  if (opened.Shared) throw EFOpenError("File in use");
  if (!opened.File) throw EFOpenError("Cannot open file " + fileName);
  fd_ = int(reinterpret_cast<std::intptr_t>(opened.File));
}

TFileStream::~TFileStream() {
  if (fd_ != -1) win32::CloseFile(HandleOf(fd_));
}

std::int64_t TFileStream::Read(void* buffer, std::int64_t count) {
  return count > 0 ? win32::ReadBytes(HandleOf(fd_), buffer, count) : 0;
}

std::int64_t TFileStream::Write(const void* buffer, std::int64_t count) {
  return count > 0 ? win32::WriteBytes(HandleOf(fd_), buffer, count) : 0;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  return win32::SeekFile(HandleOf(fd_), offset, int(origin));
}

void TFileStream::SetSize(std::int64_t size) {
  if (!win32::SetFileSize(HandleOf(fd_), size)) throw EStreamError("Out of disk space");
}

bool TFileStream::Flush() { return win32::FlushFile(HandleOf(fd_)); }
