// A unit or form as the source rules read it: its lines, broken at CR LF, LF
// or a lone CR, joined again with CR LF and no break after the last one.
//
// The text stays in the file's own bytes wherever a rule can match them as
// they are, so that reading a file costs little more than the read itself:
// ASCII, and Windows-1252, whose characters are one byte each and none of
// which is another case of an ASCII letter (so an ASCII pattern matches the
// bytes exactly where it matches their UTF-8 form, see Regex::kBytes). Only
// UTF-8 text with other characters is matched as UTF-8, and UTF-16 text is
// turned into it.
#pragma once

#include <string>
#include <string_view>

namespace paquel {

struct SourceText {
  std::string_view text;     // the lines joined with CR LF
  bool has_lines = false;    // false for a file with no text at all
  bool utf8 = false;         // text is UTF-8 beyond ASCII: patterns match it as UTF-8
  bool windows1252 = false;  // text is in Windows-1252 and must be converted for messages

  // A piece of text in UTF-8, for a message or a name that is reported.
  std::string Utf8(std::string_view piece) const;
};

// Reads path (throws EFOpenError). The text lives in buffer, or in scratch
// where it had to be made anew; both keep their memory for the next file.
SourceText LoadSourceText(const std::string& path, std::string& buffer, std::string& scratch);

// The same for bytes already in memory; the text lives in bytes or in scratch.
SourceText MakeSourceText(std::string_view bytes, std::string& scratch);

}  // namespace paquel
