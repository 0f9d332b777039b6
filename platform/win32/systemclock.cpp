// The system clocks of backend/systemclock.h from GetTickCount and
// GetLocalTime.
#include "platform/backend/systemclock.h"
#include "platform/ticks.h"
#include "platform/win32/system/winapi.h"

std::uint32_t SystemTickCount() { return win32::TickCount(); }

void Sleep(std::uint32_t ms) { win32::SleepMs(ms); }

TLocalTime SystemLocalTime() {
  win32::LocalTime t = win32::LocalTimeNow();
  return TLocalTime{t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond};
}
