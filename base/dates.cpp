/*
 * Turns a moment into calendar fields and ISO 8601 text, using the reentrant call of each
 * platform, and finds the local offset by reading the UTC fields back as though they were local
 * time.
 */
#include "base/dates.h"

#include <cstdio>
#include <cstdlib>

namespace base {

std::tm LocalTime(std::time_t moment) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &moment);
#else
  localtime_r(&moment, &local);
#endif
  return local;
}

namespace {

std::tm UtcTime(std::time_t moment) {
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &moment);
#else
  gmtime_r(&moment, &utc);
#endif
  return utc;
}

}  // namespace

std::string IsoLocalTime(std::time_t moment) {
  const std::tm local = LocalTime(moment);
  std::tm utc = UtcTime(moment);
  // The UTC fields read as local time lie the offset away from the moment.
  utc.tm_isdst = local.tm_isdst;
  // In a zone one hour east of UTC, the UTC reading 18:20 taken as local time is the moment an
  // hour earlier, so difftime gives 3600 and the text ends in +01:00.
  const long offset = static_cast<long>(std::difftime(moment, std::mktime(&utc)));
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                offset < 0 ? '-' : '+', std::labs(offset) / 3600, std::labs(offset) % 3600 / 60);
  return text;
}

std::string IsoUtcTime(std::time_t moment) {
  const std::tm utc = UtcTime(moment);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

int CurrentYear() { return LocalTime(std::time(nullptr)).tm_year + 1900; }

int CurrentTwoDigitYear() { return CurrentYear() % 100; }

}  // namespace base
