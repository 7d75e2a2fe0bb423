/*
 * Local calendar time through each system's reentrant call; the year adds 1900 to tm_year, so 126
 * gives 2026 and 26.
 */
#include "platform/dates.h"

namespace platform {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return local;
}

int CurrentYear() { return LocalTime(std::time(nullptr)).tm_year + 1900; }

int CurrentTwoDigitYear() { return CurrentYear() % 100; }

}  // namespace platform
