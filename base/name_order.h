// The order in which the users' file system lists a folder: NTFS keeps names
// sorted by their UTF-16 code units after upper-casing. Listing in that order
// everywhere makes the same tree give the same run, report and archive on
// every machine, instead of following one disk's hash order.
#pragma once

#include <string>
#include <string_view>

namespace base {

// The name as NTFS compares it: UTF-16 code units, upper-cased (ASCII,
// Latin-1, Latin Extended-A, Greek and Cyrillic letters). Bytes that are not
// UTF-8 are read as Windows-1252.
std::u16string NameSortKey(std::string_view name);

// Names compared by their sort keys; names equal there (possible only on a
// case-sensitive disk) by their bytes, so the order is total.
bool NameLess(std::string_view a, std::string_view b);

}  // namespace base
