#include "itembox/ziphandler.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/guard.h"
#include "platform/streams.h"
#include "platform/zstream.h"

namespace {

// The first room for the inflated bytes, as a multiple of the deflated
// ones; it doubles whenever zlib fills it.
constexpr std::int64_t FirstRoomFactor = 4;
constexpr std::int64_t LeastRoom = 4096;

std::unique_ptr<TZipHandler> handler;

}  // namespace

bool TZipHandler::Inflate(TMemoryStream& source, std::string& error) {
  error = "Out of memory";
  FLastError = error;
  return Guard([&] {
    // zlib writes straight into the room, in as few calls as it can; in
    // small pieces it would copy every byte once more into its window.
    std::string inflated;
    {
      const std::int64_t deflated = source.Size() - source.Seek(0, soCurrent);
      inflated.resize(std::size_t(std::max(LeastRoom, deflated * FirstRoomFactor)));
      TDecompressionStream zip(source);
      std::size_t used = 0;
      for (;;) {
        if (used == inflated.size()) inflated.resize(inflated.size() * 2);
        std::int64_t got = zip.Read(inflated.data() + used, std::int64_t(inflated.size() - used));
        if (got <= 0) break;
        used += std::size_t(got);
      }
      inflated.resize(used);
    }
    source.TakeOver(inflated);
  });
}

TZipHandler* ZipHandler() {
  if (!handler) handler = std::make_unique<TZipHandler>();
  return handler.get();
}

void ReleaseZipHandler() { handler.reset(); }
