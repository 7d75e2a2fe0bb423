// Today's date as the programs use it.
#pragma once

#include <ctime>
#include <string>

namespace base {

// A moment as local calendar time.
std::tm LocalTime(std::time_t moment);

// A moment as ISO 8601 local time with its offset from UTC, as result files
// for build jobs give it: "2026-12-11T19:20:05+01:00".
std::string IsoLocalTime(std::time_t moment);
// The same in UTC, "2026-12-11T18:20:05Z", where a format asks for UTC.
std::string IsoUtcTime(std::time_t moment);

// The current year, local time, in four digits (2026) and in two (26).
int CurrentYear();
int CurrentTwoDigitYear();

}  // namespace base
