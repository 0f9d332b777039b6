#pragma once
// Byte streams: an abstract stream with position and size, an in-memory
// stream over a byte string, and a file stream. ReadBuffer, WriteBuffer and
// CopyFrom throw EStreamError when fewer bytes move than asked for; the other
// operations report by their results.
#include <cstdint>
#include <stdexcept>
#include <string>

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
 public:
  virtual ~TStream() = default;
  virtual std::int64_t Read(void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Write(const void* buffer, std::int64_t count) = 0;
  virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;
  virtual std::int64_t Size();
  virtual void SetSize(std::int64_t size) = 0;

  std::int64_t Position() { return Seek(0, soCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soBeginning); }

  void ReadBuffer(void* buffer, std::int64_t count);
  void WriteBuffer(const void* buffer, std::int64_t count);
  // Copies count bytes from source's position; count 0 copies all of source
  // from its start. Returns the number of bytes copied.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

// An in-memory stream over a byte string (zero bytes included).
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string data) : data_(std::move(data)) {}

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override { return std::int64_t(data_.size()); }
  void SetSize(std::int64_t size) override;
  void Clear();

  const std::string& DataString() const { return data_; }
  // The stream's bytes become data's, taken without a copy (data gets the
  // old ones); the position is at the end, as after writing them.
  void TakeOver(std::string& data);
  std::string& Data() { return data_; }
  const char* Memory() const { return data_.data(); }

  bool LoadFromFile(const std::string& fileName);
  bool SaveToFile(const std::string& fileName) const;

 private:
  std::string data_;
  std::int64_t position_ = 0;
};

// The string stream of the framework: the same in-memory stream.
using TStringStream = TMemoryStream;

enum TFileMode {
  fmCreate = 0xFF00,      // create or truncate, read and write
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
};
enum TShareMode {
  fmShareDenyNone = 0x0040,   // no lock
  fmShareExclusive = 0x0010,  // an exclusive advisory lock, failing when held elsewhere
  fmShareDenyWrite = 0x0020,  // a shared advisory lock
};

// A file opened through the file layer; the constructor throws EFOpenError
// when the file cannot be opened or the lock is held by another process.
class EFOpenError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, int mode, int share = fmShareDenyNone);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  void SetSize(std::int64_t size) override;
  // Writes buffered data to the disk (fsync).
  bool Flush();

 private:
  int fd_ = -1;
};
