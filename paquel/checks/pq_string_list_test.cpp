/*
 * Checks that the prefix and " : " appear only when a non-blank program code is set. No code and
 * an all-blank code both leave the text as given, and each Add returns its new index.
 */
#include "paquel/checks/pq_string_list.h"

#include <gtest/gtest.h>

namespace paquel {
namespace {

TEST(TPqStringList, PrefixOnlyWhenThereIsOne) {
  TPqStringList plain;
  EXPECT_EQ(plain.Add("aviso"), 0);
  TPqStringList blank;
  blank.SetCodProg("   ");
  blank.Add("aviso");
  TPqStringList mass;
  mass.SetCodProg("MGNABCDE");
  EXPECT_EQ(mass.Add("No Existe El servidor"), 0);
  EXPECT_EQ(mass.Add("x"), 1);
  EXPECT_EQ(plain.Lines(), std::vector<std::string>{"aviso"});
  EXPECT_EQ(blank.Lines(), std::vector<std::string>{"aviso"});
  EXPECT_EQ(mass.Lines(), (std::vector<std::string>{"MGNABCDE : No Existe El servidor", "MGNABCDE : x"}));
}

}  // namespace
}  // namespace paquel
