// File streams on the system's file handles.
#include "platform/streams.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "platform/win32/system/winapi.h"

// The stream keeps the system's handle in its descriptor field.
static_assert(sizeof(win32::Handle) <= sizeof(int), "a 32-bit build");

namespace {

win32::Handle HandleOf(int fd) { return reinterpret_cast<win32::Handle>(std::intptr_t(fd)); }

}  // namespace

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
