// Readers of short texts: version texts, key lists (with the round trips of
// both writers), the error-line scan and the program filter.
#include <cstdlib>
#include <string>

#include "base/delimited_text.h"
#include "tornel/compile/error_detection.h"
#include "tornel/projectfile/inf_version.h"
#include "tornel/projectfile/key_list.h"
#include "tornel/projectfile/xml_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  tornel::TInfVersion::Parse(text);
  tornel::KeyListDisplayName(text);
  auto loose = tornel::SplitKeyList(text, tornel::KeyListSplit::kAtSemicolonsAndBlanks);
  auto strict = tornel::SplitKeyList(text, tornel::KeyListSplit::kAtSemicolons);
  // Whatever was read comes back unchanged through the writer.
  if (tornel::SplitKeyList(tornel::JoinKeyList(strict), tornel::KeyListSplit::kAtSemicolons) != strict &&
      text.find('\0') == std::string::npos)
    std::abort();
  tornel::SetKeyListValue(strict, "FileVersion", "1.2.3.4");
  tornel::JoinKeyList(strict);
  // The writer that keeps a list's escapes gives back the same items, the
  // key set, whatever the file wrote.
  auto want = tornel::SplitKeyList(tornel::UnescapeXml(text), tornel::KeyListSplit::kAtSemicolons);
  tornel::SetKeyListValue(want, "FileVersion", "1.2.3.4");
  const std::string kept = tornel::SetEscapedKeyListValues(text, {{"FileVersion", "1.2.3.4"}});
  if (tornel::SplitKeyList(tornel::UnescapeXml(kept), tornel::KeyListSplit::kAtSemicolons) != want &&
      text.find('\0') == std::string::npos)
    std::abort();
  base::SplitDelimited(text, ',', base::Delimiting::kLoose);
  tornel::FindErrorLine(text);
  (void)loose;
  return 0;
}
