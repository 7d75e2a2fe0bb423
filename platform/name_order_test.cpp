#include "base/name_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/files.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

TEST(NameOrder, UpperCasedCodeUnitsAsTheUsersFileSystemSortsThem) {
  // Each name sorts before the next one.
  const std::vector<std::string> sorted = {
      "A.txt",   // "." sorts before digits
      "a2",
      "b.txt",
      "CGNX.dproj",
      "Z",
      "[x",      // after the capitals...
      "_x",      // ...where the small letters of a byte order would not be
      "~",
      "\xC3\xA9",      // é as É
      "\xC3\x89" "1",  // É1: the longer name after its prefix
      "\xC5\x81" "a",  // Ł
      "\xC5\x82" "b",  // ł as Ł
      "\xD0\xB4",      // д as Д
  };
  for (size_t i = 0; i + 1 < sorted.size(); ++i) {
    EXPECT_TRUE(base::NameLess(sorted[i], sorted[i + 1])) << sorted[i] << " < " << sorted[i + 1];
    EXPECT_FALSE(base::NameLess(sorted[i + 1], sorted[i])) << sorted[i + 1] << " < " << sorted[i];
  }
  // Case alone: one key, and still a total order.
  EXPECT_EQ(base::NameSortKey("cgnabc.DPROJ"), base::NameSortKey("CGNABC.dproj"));
  EXPECT_NE(base::NameLess("abc", "ABC"), base::NameLess("ABC", "abc"));
  // Windows-1252 bytes read as their letters: "\xE9" is é.
  EXPECT_EQ(base::NameSortKey("\xE9"), base::NameSortKey("\xC3\x89"));
}

TEST(NameOrder, ListDirectoryFollowsItWhateverTheCreationOrder) {
  for (const bool reverse : {false, true}) {
    testsupport::TempDir t;
    std::vector<std::string> names = {"b", "A", "c.txt", "B2", "_z", "a1", "\xC3\xB1", "C"};
    if (reverse) std::reverse(names.begin(), names.end());
    for (const std::string& n : names) {
      if (n == "B2" || n == "_z") t.MakeDir(n);
      else t.Write(n, "x");
    }
    std::string listed;
    for (const DirEntry& e : ListDirectory(t.path())) listed += e.name + (e.is_dir ? "/ " : " ");
    EXPECT_EQ(listed, "A a1 b B2/ C c.txt _z/ \xC3\xB1 ") << reverse;
  }
}

}  // namespace
}  // namespace platform
