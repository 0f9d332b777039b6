#include "itembox/zipbox.h"

#include <algorithm>
#include <memory>

#include "itembox/boxitem.h"
#include "itembox/ziphandler.h"
#include "platform/guard.h"
#include "platform/streams.h"
#include "support/datafolders.h"
#include "support/general.h"
#include "support/paths.h"

TZipBox::~TZipBox() {
  if (OwnsItems) Clear();
}

TBoxItem* TZipBox::Items(int index) const {
  return index >= 0 && index < FCount ? FItems[std::size_t(index)] : nullptr;
}

int TZipBox::IndexOf(const TBoxItem* item) const {
  if (!item) return -1;
  for (int i = 0; i < FCount; ++i)
    if (FItems[std::size_t(i)] == item) return i;
  return -1;
}

int TZipBox::Find(const std::string& name, const std::string& path) const {
  return GuardValue(-1, [&] {
    if (name.empty()) return -1;
    const std::string upperName = UpperAscii(name);
    const char upperFirst = upperName[0];
    const char lowerFirst = LowerAscii(name.substr(0, 1))[0];
    const bool anyPath = path == "*";
    const std::string upperPath = anyPath ? std::string() : UpperAscii(path);
    for (int i = 0; i < FCount; ++i) {
      const TBoxItem& item = *FItems[std::size_t(i)];
      if (item.pName.empty() || (item.pName[0] != upperFirst && item.pName[0] != lowerFirst)) continue;
      if (UpperAscii(item.pName) != upperName) continue;
      if (anyPath || UpperAscii(item.pPath) == upperPath) return i;
    }
    return -1;
  });
}

bool TZipBox::Add(TBoxItem* item) {
  LastError = "Unexpected error";
  return GuardValue(false, [&] {
    if (!item) return true;
    if (IndexOf(item) >= 0) return false;
    if (!AllowDuplicates) {
      int older = Find(item->pName, item->pPath);
      if (older >= 0 && !Delete(FItems[std::size_t(older)])) return false;
    }
    LastError = "Capacity reached";
    if (FCount >= ItemBoxCapacity) return false;
    FItems[std::size_t(FCount++)] = item;
    return true;
  });
}

bool TZipBox::Remove(TBoxItem* item) {
  LastError = "Unexpected error";
  if (!item || FCount == 0) return true;
  int index = IndexOf(item);
  if (index < 0) return false;
  std::copy(FItems.begin() + index + 1, FItems.begin() + FCount, FItems.begin() + index);
  FItems[std::size_t(--FCount)] = nullptr;
  return true;
}

bool TZipBox::Delete(TBoxItem* item) {
  LastError = "Unexpected error";
  if (!item) return true;
  if (!Remove(item)) return false;
  delete item;
  return true;
}

void TZipBox::Clear() {
  for (int i = 0; i < FCount; ++i) {
    delete FItems[std::size_t(i)];
    FItems[std::size_t(i)] = nullptr;
  }
  FCount = 0;
}

bool TZipBox::LoadFromStream(TStream& stream, bool keep) {
  LastError = "Out of memory";
  Cancel = false;
  bool stop = false;
  int read = 0;
  Guard([&] {
    const std::int64_t start = stream.Position();
    if (!keep) Clear();
    read = ReadItems(stream, start, stop);
    if (read == 0 && !stop) {
      stream.SetPosition(start + CarrierDataOffset);
      read = ReadItems(stream, start, stop);
    }
  });
  return read > 0;
}

// One attempt: items until a record cannot be read. stop is set when the
// load must end without a retry (a failed Add, a cancel); the count is 0 then.
int TZipBox::ReadItems(TStream& stream, std::int64_t start, bool& stop) {
  int read = 0;
  for (;;) {
    LastError = "Unknown format";
    auto item = std::make_unique<TBoxItem>();
    if (!item->ReadFromStream(stream)) return read;
    if (!Add(item.get())) {
      stop = true;
      return 0;
    }
    item.release();
    ++read;
    ReportProgress(stream, start);
    if (Cancel) {
      LastError = "Task cancelled";
      stop = true;
      return 0;
    }
  }
}

void TZipBox::ReportProgress(TStream& stream, std::int64_t start) {
  Guard([&] {
    std::int64_t size = stream.Size();
    std::int64_t percent = size > 0 ? (stream.Position() - start) * 100 / size : 0;
    FProgressPercent = int(std::clamp<std::int64_t>(percent, 0, 100));
    FProgressIndex = std::clamp(FCount - 1, 0, std::max(0, FCount - 1));
    FProgressKind = ProgressReading;
    if (OnProgress) OnProgress(*this);
  });
}

bool TZipBox::ExtractToStream(const TBoxItem* item, TStream& destination) {
  LastError = "Unexpected error";
  if (!item) return false;
  return GuardValue(false, [&] {
    LastError = "Out of memory";
    TStringStream payload(item->pD);
    switch (item->pM) {
      case 0:
        break;
      case 1:
        if (!ZipHandler()->Inflate(payload, LastError)) return false;
        break;
      default:
        LastError = "Unsupported encoding";
        return false;
    }
    LastError = "Out of memory";
    // An empty memory stream takes the bytes over instead of a copy.
    auto* memory = dynamic_cast<TMemoryStream*>(&destination);
    if (memory && memory->Size() == 0) memory->TakeOver(payload.Data());
    else destination.CopyFrom(payload, 0);
    return true;
  });
}

bool TZipBox::ExtractToFile(const TBoxItem* item, const std::string& fileName, bool overwrite) {
  return GuardValue(false, [&] {
    if (!overwrite && FileFound(fileName)) return true;
    LastError = "Out of memory";
    TMemoryStream payload;
    if (!ExtractToStream(item, payload)) return false;
    LastError = "File in use";
    if (!Paths()->RemoveFile(fileName)) return false;
    LastError = "Out of disk space";
    return payload.SaveToFile(fileName);
  });
}
