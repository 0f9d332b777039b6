// The streams over no operating system, for both backends: the base
// class's helpers and the memory stream.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/streams.h"

// Measures by seeking to the end and then back, so the position is the same afterwards.
std::int64_t TStream::Size() {
  std::int64_t here = Seek(0, soCurrent);
  std::int64_t end = Seek(0, soEnd);
  Seek(here, soBeginning);
  return end;
}

void TStream::ReadBuffer(void* buffer, std::int64_t count) {
  // A short read throws, but the bytes it did get are already taken from the stream.
  if (count > 0 && Read(buffer, count) != count) throw EStreamError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EStreamError("Stream write error");
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  // A count of 0 means the whole source from its start; any other count begins at the source's
  // current position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  std::int64_t copied = 0;
  // Copies at most 65536 bytes at a time: 150000 go as 65536, 65536 and 18928. The lower bound of
  // 1 keeps a negative count from becoming a huge size.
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
  // A gap left by seeking past the end is filled with zeros: with 4 bytes held, writing 2 at
  // position 6 makes the size 8 and bytes 4 and 5 zero.
  if (end > Size()) data_.resize(std::size_t(end));
  std::memcpy(data_.data() + position_, buffer, std::size_t(count));
  position_ = end;
  return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : Size();
  // Held at 0 from below but not at the end: a position past the end reads nothing, and a write
  // there grows the data.
  position_ = std::max<std::int64_t>(0, base + offset);
  return position_;
}

void TMemoryStream::SetSize(std::int64_t size) {
  data_.resize(std::size_t(std::max<std::int64_t>(0, size)));
  position_ = std::min(position_, Size());
}

// Swaps rather than copies, so the caller's string receives the old content. The next Write
// appends.
void TMemoryStream::TakeOver(std::string& data) {
  data_.swap(data);
  position_ = Size();
}

void TMemoryStream::Clear() {
  data_.clear();
  position_ = 0;
}

bool TMemoryStream::LoadFromFile(const std::string& fileName) {
  try {
    TFileStream file(fileName, fmOpenRead);
    // Read into a local string first, so a failed load leaves the old content and position as they
    // were.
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
