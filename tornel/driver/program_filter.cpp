#include "tornel/driver/program_filter.h"

#include "base/regex.h"
#include "base/strings.h"

namespace tornel {
namespace {

// Bytes of the first (UTF-8) character of s.
size_t FirstCharLength(std::string_view s) {
  return s.empty() ? 0 : base::Utf8CharStart(s, 1);
}

}  // namespace

bool ProyectoEnFiltro(bool FBoFiltProj, const std::vector<std::string>& FSlFiltProj,
                      std::string_view code) {
  if (!FBoFiltProj) return true;
  const std::string trimmed_code = base::Trim(code);
  if (base::Utf8Length(trimmed_code) < 6) return true;
  for (const std::string& line : FSlFiltProj) {
    std::string entry = base::Trim(line);
    if (base::Utf8Length(entry) < 2) continue;
    std::string pattern = line;
    if (entry[0] == 'M' || entry[0] == 'm') {
      // The first character as stored, which may be a blank before the "M".
      pattern.replace(0, FirstCharLength(pattern),
                      trimmed_code.substr(0, FirstCharLength(trimmed_code)));
    }
    if (base::Regex(pattern, base::Regex::kCaseless | base::Regex::kDotAll)
            .Search(code))
      return true;
  }
  return false;
}

}  // namespace tornel
