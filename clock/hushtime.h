#pragma once
// Local dates and times as whole minutes, for the quiet hours and the
// silence: the settings keep them as text, "22:00" for a time of day and
// "2026-12-18 15:00" for a moment.
#include <cstdint>
#include <string>

struct TLocalTime;

// Minutes since 1970-01-01 00:00 on the local calendar (no time zone: the
// wall clock as it reads).
std::int64_t LocalMinutes(const TLocalTime& time);
TLocalTime LocalTimeAt(std::int64_t minutes);

// "HH:MM" (24 h) of minutes past midnight; empty for none.
std::string DayTimeText(int minutes);
// Minutes past midnight of "H:MM" or "HH:MM"; -1 for anything else.
int TextToDayTime(const std::string& text);

// "YYYY-MM-DD HH:MM".
std::string MomentText(std::int64_t minutes);
// The moment of such a text; 0 for anything else.
std::int64_t TextToMoment(const std::string& text);
