// The time sources of ticks.h over each backend's system clocks, with the
// tests' substitutes.
#include <atomic>
#include <mutex>

#include "platform/backend/systemclock.h"
#include "platform/ticks.h"

namespace {

std::atomic<std::uint32_t> tickOffset{0};
std::mutex sourceLock;
std::function<std::uint32_t()> tickSource;
std::function<TLocalTime()> timeSource;

}  // namespace

// The substitutes are called outside the lock, so one may read the other.
std::uint32_t GetTickCount() {
  std::function<std::uint32_t()> source;
  {
    std::lock_guard<std::mutex> hold(sourceLock);
    source = tickSource;
  }
  if (source) return source();
  return SystemTickCount() + tickOffset.load();
}

TLocalTime LocalTimeNow() {
  std::function<TLocalTime()> source;
  {
    std::lock_guard<std::mutex> hold(sourceLock);
    source = timeSource;
  }
  if (source) return source();
  return SystemLocalTime();
}

void SetTickCountOffset(std::uint32_t offset) { tickOffset = offset; }

void SetTickCountSource(std::function<std::uint32_t()> source) {
  std::lock_guard<std::mutex> hold(sourceLock);
  tickSource = std::move(source);
}

void SetLocalTimeSource(std::function<TLocalTime()> source) {
  std::lock_guard<std::mutex> hold(sourceLock);
  timeSource = std::move(source);
}
