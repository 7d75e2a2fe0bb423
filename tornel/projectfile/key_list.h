// The version-information key list of a project file: items Key=Value
// separated by ";", where an item holding ";" or a double quote is written
// in double quotes with inner quotes doubled.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tornel {

enum class KeyListSplit {
  kAtSemicolons,           // blanks belong to the values (writer, packager)
  kAtSemicolonsAndBlanks,  // also at blanks and control characters outside quotes
};

std::vector<std::string> SplitKeyList(std::string_view text, KeyListSplit mode);
// Joins items with ";", quoting those that need it.
std::string JoinKeyList(const std::vector<std::string>& items);

// The text after the first "=" of the first item whose key equals name
// without regard to case; nullopt when there is none.
std::optional<std::string> KeyListValue(const std::vector<std::string>& items,
                                        std::string_view name);
// Replaces the first item with that key (spelling the key as given) or
// appends name=value at the end.
void SetKeyListValue(std::vector<std::string>& items, std::string_view name,
                     std::string_view value);

// A key to set in a key list, and its value.
struct KeyValue {
  std::string_view key;
  std::string_view value;
};

// Sets keys as SetKeyListValue does in a key list as the project file holds
// it, XML-escaped, and answers the list escaped again. An item that keeps
// its value keeps its bytes, escapes included, so that rewriting a version
// changes nothing else: only an unquoted item that holds a quote gains
// quotes (its inner quotes doubled in the form they were written), an
// unclosed quote is closed, and items that followed each other without a
// ";" get one. Set and appended items are escaped as element text.
std::string SetEscapedKeyListValues(std::string_view escaped,
                                    std::initializer_list<KeyValue> values);

// The display name taken from the raw key-list text: the characters between
// "FileDescription=" and the following "FileVersion=", as positions in the
// text decide, with ";" turned into blanks.
std::string KeyListDisplayName(std::string_view raw);

}  // namespace tornel
