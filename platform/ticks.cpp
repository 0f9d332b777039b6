#include "platform/ticks.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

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
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  return std::uint32_t(std::uint64_t(ms)) + tickOffset.load();
}

void Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TLocalTime LocalTimeNow() {
  std::function<TLocalTime()> source;
  {
    std::lock_guard<std::mutex> hold(sourceLock);
    source = timeSource;
  }
  if (source) return source();
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min,         local.tm_sec,      int(now.tv_nsec / 1000000)};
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
