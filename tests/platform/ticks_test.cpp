// The clocks of ticks.h against the C library's own, on whichever backend
// is built.
#include <gtest/gtest.h>

#include <ctime>

#include "platform/ticks.h"

namespace {

TEST(Ticks, LocalTimeIsTheSystemsCalendar) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  const TLocalTime t = LocalTimeNow();
  EXPECT_EQ(t.Year, local.tm_year + 1900);
  EXPECT_EQ(t.Month, local.tm_mon + 1);
  EXPECT_EQ(t.Day, local.tm_mday);
  EXPECT_NEAR(t.Hour * 3600 + t.Minute * 60 + t.Second, local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec, 2);
  EXPECT_LT(t.Millisecond, 1000);
}

}  // namespace
