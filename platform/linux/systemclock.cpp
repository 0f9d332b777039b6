// The system clocks of backend/systemclock.h from std::chrono and
// localtime_r.
#include <chrono>
#include <ctime>
#include <thread>

#include "platform/backend/systemclock.h"
#include "platform/ticks.h"

// Tells time from two clocks: ticks from the steady clock, which setting the date does not
// disturb, and the local date from the real-time clock.
std::uint32_t SystemTickCount() {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  // Only the low 32 bits stay, so the count starts again at 0 after 4294967296 ms, some 49.7 days.
  return std::uint32_t(std::uint64_t(ms));
}

void Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TLocalTime SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return TLocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                    local.tm_min,         local.tm_sec,      int(now.tv_nsec / 1000000)};
}
