/*
 * Turns dates and times of day into whole-minute counts and back, and both into the text the
 * settings keep. Calendar dates pass through a day number, so LocalTimeAt undoes LocalMinutes to
 * the minute and a caller may add minutes across midnight, month ends and leap days. The text
 * readers check form and range and answer a bad text with -1 or 0. Seconds are dropped on the way
 * in and come back as 0.
 */
#include "clock/hushtime.h"

#include <cstdio>

#include "platform/ticks.h"

namespace {

constexpr int DayMinutes = 24 * 60;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(int year, int month, int day) {
  const int y = year - (month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yearOfEra = y - era * 400;
  // Years start in March here, so the leap day falls at the year's end and the month lengths
  // follow one formula: 1 March is day 0, 1 January day 306.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return std::int64_t(era) * 146097 + dayOfEra - 719468;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int dayOfEra = int(days - era * 146097);
  const int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int mp = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = int(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
}

bool Digits(const std::string& text, std::size_t from, std::size_t count, int& value) {
  if (from + count > text.size()) return false;
  value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::int64_t LocalMinutes(const TLocalTime& t) {
  return DaysFromCivil(t.Year, t.Month, t.Day) * DayMinutes + t.Hour * 60 + t.Minute;
}

TLocalTime LocalTimeAt(std::int64_t minutes) {
  // Rounds down before 1970 too, so the time of day stays within 0 to 1439: minute -1 is day -1 at
  // 23:59.
  std::int64_t days = minutes >= 0 ? minutes / DayMinutes : -((-minutes + DayMinutes - 1) / DayMinutes);
  const int inDay = int(minutes - days * DayMinutes);
  TLocalTime t;
  CivilFromDays(days, t.Year, t.Month, t.Day);
  t.Hour = inDay / 60;
  t.Minute = inDay % 60;
  t.Second = 0;
  t.Millisecond = 0;
  return t;
}

std::string DayTimeText(int minutes) {
  if (minutes < 0 || minutes >= DayMinutes) return std::string();
  char text[8];
  std::snprintf(text, sizeof text, "%02d:%02d", minutes / 60, minutes % 60);
  return text;
}

int TextToDayTime(const std::string& text) {
  const std::size_t colon = text.find(':');
  if (colon != 1 && colon != 2) return -1;
  int hour = 0, minute = 0;
  // The minute needs two digits, the hour may have one: "9:05" reads as 545, "9:5" as -1.
  if (!Digits(text, 0, colon, hour) || text.size() != colon + 3 || !Digits(text, colon + 1, 2, minute)) return -1;
  if (hour > 23 || minute > 59) return -1;
  return hour * 60 + minute;
}

std::string MomentText(std::int64_t minutes) {
  const TLocalTime t = LocalTimeAt(minutes);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", t.Year, t.Month, t.Day, t.Hour, t.Minute);
  return text;
}

std::int64_t TextToMoment(const std::string& text) {
  int year = 0, month = 0, day = 0;
  // The fixed length makes the indexing below valid and leaves exactly five characters for the
  // time, so the hour needs two digits here.
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ') return 0;
  if (!Digits(text, 0, 4, year) || !Digits(text, 5, 2, month) || !Digits(text, 8, 2, day)) return 0;
  const int time = TextToDayTime(text.substr(11));
  if (month < 1 || month > 12 || day < 1 || day > 31 || time < 0) return 0;
  TLocalTime t;
  t.Year = year;
  t.Month = month;
  t.Day = day;
  // A day past the month's end (the 31st of April) is no date.
  if (LocalTimeAt(LocalMinutes(t)).Month != month) return 0;
  t.Hour = time / 60;
  t.Minute = time % 60;
  return LocalMinutes(t);
}
