// Today's date as the programs use it.
#pragma once

#include <ctime>

namespace platform {

// A moment as local calendar time.
std::tm LocalTime(std::time_t moment);

// The current year, local time, in four digits (2026) and in two (26).
int CurrentYear();
int CurrentTwoDigitYear();

}  // namespace platform
