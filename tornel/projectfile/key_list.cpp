/*
 * Reads and writes the semicolon-delimited Key=Value list, with base's delimited-text helpers
 * doing the quoting. SetEscapedKeyListValues reads an XML-escaped list through EscapedText, so an
 * item whose value survives is copied back byte for byte, while a changed or new item is quoted
 * and escaped afresh. KeyListDisplayName slices the raw text by character positions rather than by
 * items.
 */
#include "tornel/projectfile/key_list.h"

#include "base/delimited_text.h"
#include "base/strings.h"
#include "tornel/projectfile/xml_text.h"

namespace tornel {
namespace {

// The writer splits at ";" only: blanks belong to the values.
constexpr char kDelimiter = ';';
constexpr base::Delimiting kWriting = base::Delimiting::kStrict;

// An item whose value stays, as the file wrote it, re-formed only where the
// quoting rule asks for quotes it lacks.
std::string KeptItem(const EscapedText& list, const base::DelimitedItem& item) {
  using Quotes = base::DelimitedItem::Quotes;
  const std::string written = list.Escaped(item.begin, item.end);
  // An unclosed quote runs to the end of the list; closing it keeps anything appended later
  // outside the quotes.
  if (item.quotes == Quotes::kUnclosed) return written + '"';
  if (item.quotes == Quotes::kClosed || !base::NeedsQuotes(item.value, kDelimiter, kWriting))
    return written;
  std::string quoted = "\"";
  // Copies each unescaped byte in its written form and doubles a raw quote in that same form, so
  // &quot; becomes &quot;&quot;. The further bytes of a multi-byte reference yield nothing, so
  // each reference is copied once.
  for (size_t i = item.begin; i < item.end; ++i) {
    const std::string byte = list.Escaped(i, i + 1);
    quoted += byte;
    if (list.text()[i] == '"') quoted += byte;
  }
  return quoted + '"';
}

// The delimiter between two items as it was written.
std::string Separator(const EscapedText& list, const base::DelimitedItem& before,
                      const base::DelimitedItem& after) {
  // Items written back to back, as "\"A=1\"B=2", gain a ";"; otherwise the written bytes, such as
  // "&#59;", stay.
  if (before.end == after.begin) return std::string(1, kDelimiter);
  return list.Escaped(before.end, after.begin);
}

// Position in characters (1-based, 0 when absent) of needle, without regard
// to case, as the display-name rule counts.
size_t CharPos(std::string_view text, std::string_view needle) {
  size_t byte = base::FindText(text, needle);
  if (byte == std::string_view::npos) return 0;
  return base::Utf8Length(text.substr(0, byte)) + 1;
}

// Characters [index, index + count) counted from 1; out-of-range parts are
// dropped.
std::string CopyChars(std::string_view text, long index, long count) {
  // An index below 1 starts at the first character, and a reach past the end stops there. i ==
  // text.size() acts as the start of one character beyond the last, so the end can be found there.
  if (index < 1) index = 1;
  if (count <= 0) return {};
  size_t chars = 0, begin = text.size(), end = text.size();
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && base::IsUtf8Continuation(text[i])) continue;
    ++chars;  // the character starting at byte i is number `chars`
    if (static_cast<long>(chars) == index) begin = i;
    if (static_cast<long>(chars) == index + count) {
      end = i;
      break;
    }
  }
  if (begin >= text.size()) return {};
  return std::string(text.substr(begin, end - begin));
}

}  // namespace

std::vector<std::string> SplitKeyList(std::string_view text, KeyListSplit mode) {
  return base::SplitDelimited(text, kDelimiter,
                                  mode == KeyListSplit::kAtSemicolons ? kWriting : base::Delimiting::kLoose);
}

std::string JoinKeyList(const std::vector<std::string>& items) {
  return base::JoinDelimited(items, kDelimiter, kWriting);
}

std::string SetEscapedKeyListValues(std::string_view escaped,
                                    std::initializer_list<KeyValue> values) {
  const EscapedText list(escaped);
  const std::vector<base::DelimitedItem> read =
      base::SplitDelimitedItems(list.text(), kDelimiter, kWriting);
  std::vector<std::string> items;
  for (const base::DelimitedItem& item : read) items.push_back(item.value);
  for (const KeyValue& kv : values) SetKeyListValue(items, kv.key, kv.value);

  std::string out;
  // Items past read.size() were appended by SetKeyListValue, which never removes one, and they are
  // joined with a plain ";". An item whose value is unchanged keeps its written form.
  for (size_t i = 0; i < items.size(); ++i) {
    const bool was_read = i < read.size();
    if (i > 0) out += was_read ? Separator(list, read[i - 1], read[i]) : std::string(1, kDelimiter);
    if (was_read && items[i] == read[i].value)
      out += KeptItem(list, read[i]);
    else
      out += EscapeXmlText(base::QuoteIfNeeded(items[i], kDelimiter, kWriting));
  }
  return out;
}

std::optional<std::string> KeyListValue(const std::vector<std::string>& items,
                                        std::string_view name) {
  for (const std::string& item : items) {
    size_t eq = item.find('=');
    if (eq != std::string::npos && base::SameText(std::string_view(item).substr(0, eq), name))
      return item.substr(eq + 1);
  }
  return std::nullopt;
}

void SetKeyListValue(std::vector<std::string>& items, std::string_view name,
                     std::string_view value) {
  std::string item = std::string(name) + "=" + std::string(value);
  for (std::string& existing : items) {
    size_t eq = existing.find('=');
    if (eq != std::string::npos &&
        base::SameText(std::string_view(existing).substr(0, eq), name)) {
      existing = std::move(item);
      return;
    }
  }
  items.push_back(std::move(item));
}

std::string KeyListDisplayName(std::string_view raw) {
  std::string text = base::Trim(raw);
  long pv = static_cast<long>(CharPos(text, "FileVersion="));
  long pd = static_cast<long>(CharPos(text, "FileDescription="));
  // 16 is the length of "FileDescription=". The count stops one character before "FileVersion="
  // and drops the ";" there: for "FileDescription=A;B;FileVersion=1", pd 1 and pv 21 give
  // characters 17 to 19, "A;B". A missing or earlier FileVersion makes the count negative and the
  // name empty.
  std::string name = base::Trim(CopyChars(text, pd + 16, pv - pd - 17));
  for (char& c : name)
    if (c == ';') c = ' ';
  return name;
}

}  // namespace tornel
