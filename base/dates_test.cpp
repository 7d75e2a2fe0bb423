/*
 * Checks the shape of the current local time, then, where TZ can be set, the exact text of one
 * moment in fixed zones, and restores TZ afterwards.
 */
#include "base/dates.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

namespace base {
namespace {

TEST(IsoLocalTime, LocalTimeWithItsOffset) {
  const std::string now = IsoLocalTime(std::time(nullptr));
  EXPECT_TRUE(std::regex_match(now, std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)"))) << now;
#ifndef _WIN32
  // Zones of both signs, one of them a half hour off.
  const char* saved = std::getenv("TZ");
  // Copied because setenv may change the storage that getenv pointed to.
  const std::string old = saved ? saved : "";
  struct Case {
    const char* zone;
    const char* want;
  } cases[] = {
      {"UTC0", "1970-01-02T00:00:00+00:00"},
      {"<-03>3", "1970-01-01T21:00:00-03:00"},
      {"<+0530>-5:30", "1970-01-02T05:30:00+05:30"},
  };
  for (const Case& c : cases) {
    ::setenv("TZ", c.zone, 1);
    ::tzset();
    // Moment 86400 is midnight UTC one day past the epoch, so the -03:00 zone shows it three hours
    // earlier.
    EXPECT_EQ(IsoLocalTime(86400), c.want) << c.zone;
  }
  if (saved)
    ::setenv("TZ", old.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
#endif
}

TEST(IsoUtcTime, WhateverTheZone) {
  EXPECT_EQ(IsoUtcTime(86400 + 3661), "1970-01-02T01:01:01Z");
  EXPECT_EQ(IsoUtcTime(1797210000), "2026-12-14T01:00:00Z");
}

}  // namespace
}  // namespace base
