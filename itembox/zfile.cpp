#include "itembox/zfile.h"

#include <cmath>
#include <memory>
#include <new>
#include <string>

#include "platform/files.h"
#include "platform/guard.h"
#include "platform/ticks.h"
#include "support/datafolders.h"
#include "support/paths.h"

namespace {

std::unique_ptr<TZFile> instance;

// Days from 1970-01-01 to the given proleptic Gregorian date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

// 1899-12-30, day 0 of the date numbers used for ages.
constexpr std::int64_t DayZero = -25569;

double LocalDays(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  return double(DaysFromCivil(year, unsigned(month), unsigned(day)) - DayZero) +
         (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + millisecond) / 86400000.0;
}

struct TDosDateTime {
  std::uint16_t Date = 0;
  std::uint16_t Time = 0;
};

// The file time's own calendar fields, seconds halved: no zone is applied
// here, as the file time is handed over unchanged.
bool ToDosDateTime(std::time_t utc, TDosDateTime& dos) {
  const std::tm* t = std::gmtime(&utc);
  if (!t) return false;
  const int year = t->tm_year + 1900;
  if (year < 1980 || year > 2107) return false;
  dos.Date = std::uint16_t((year - 1980) << 9 | (t->tm_mon + 1) << 5 | t->tm_mday);
  dos.Time = std::uint16_t(t->tm_hour << 11 | t->tm_min << 5 | t->tm_sec / 2);
  return true;
}

std::time_t FromDosDateTime(const TDosDateTime& dos) {
  const int year = 1980 + (dos.Date >> 9);
  const unsigned month = (dos.Date >> 5) & 15;
  const unsigned day = dos.Date & 31;
  const int seconds = (dos.Time >> 11) * 3600 + ((dos.Time >> 5) & 63) * 60 + (dos.Time & 31) * 2;
  return std::time_t(DaysFromCivil(year, month, day) * 86400 + seconds);
}

}  // namespace

bool FileTimeToLocalDays(std::time_t lastWrite, double& days) {
  return GuardValue(false, [&] {
    TDosDateTime dos;
    if (!ToDosDateTime(lastWrite, dos)) return false;
    const std::time_t back = FromDosDateTime(dos);
    const std::tm* local = std::localtime(&back);
    if (!local) return false;
    days = LocalDays(local->tm_year + 1900, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min,
                     local->tm_sec, 0);
    return true;
  });
}

void TZFile::CleanTemp() {
  Guard([] {
    const std::string folder = DataPath("System\\Critical\\Temp\\");
    if (folder.empty() || !FolderExists(folder)) return;
    const TLocalTime t = LocalTimeNow();
    const double now = LocalDays(t.Year, t.Month, t.Day, t.Hour, t.Minute, t.Second, t.Millisecond);
    int deleted = 0;
    for (const std::string& name : FindFiles(folder, "*.ZMP")) {
      TFileInfo info;
      double written = 0;
      // A file whose time cannot be read has no age: it is kept, and the
      // search goes on with the next one. A link has its own age.
      if (!GetEntryInfo(folder + name, info) || info.Directory || !FileTimeToLocalDays(info.LastWrite, written))
        continue;
      if (std::fabs(now - written) < StaleTempAge) continue;
      if (TPaths* paths = Paths()) paths->RemoveFile(folder + name);
      if (++deleted >= MaxStaleTempDeletions) break;
    }
  });
}

TZFile* ZFile() {
  if (!instance) instance.reset(new (std::nothrow) TZFile);
  return instance.get();
}

void ReleaseZFile() { instance.reset(); }
