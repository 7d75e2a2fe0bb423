/*
 * Checks ResolveCase and ResolveExisting against a tree made in a temporary folder. On Windows
 * every path comes back as asked; elsewhere a path differing only in letter case resolves to the
 * names on disk.
 */
#include "platform/path_resolve.h"

#include <gtest/gtest.h>

#include "testsupport/temp_dir.h"

namespace platform {
namespace {

TEST(ResolveCase, FindsTheFolderAndFileThatDifferOnlyInCase) {
  testsupport::TempDir t;
  t.Write("Fuentes/GNABCDE/MGNABCDE/MGNABCDE.dproj", "x");
  struct Case {
    std::string asked;
    std::string want;
    bool exists;
  } cases[] = {
      {t.Path("fuentes/gnabcde/mgnabcde/mgnabcde.DPROJ"), t.Path("Fuentes/GNABCDE/MGNABCDE/MGNABCDE.dproj"), true},
      {t.Path("Fuentes/GNABCDE"), t.Path("Fuentes/GNABCDE"), true},
      {t.Path("FUENTES/gnabcde/"), t.Path("Fuentes/GNABCDE/"), true},
      {t.Path("fuentes/nada/x"), t.Path("fuentes/nada/x"), false},  // no such path: unchanged
      // The part written as it is, then one in another case, then more.
      {t.Path("Fuentes/GNABCDE/mgnabcde/MGNABCDE.dproj"), t.Path("Fuentes/GNABCDE/MGNABCDE/MGNABCDE.dproj"), true},
      {t.Path("Fuentes/GNABCDE/mgnabcde/Win32/Release"), t.Path("Fuentes/GNABCDE/mgnabcde/Win32/Release"), false},
      {t.Path("Fuentes/GNABCDE/MGNABCDE/../mgnabcde/mgnabcde.dproj"),
       t.Path("Fuentes/GNABCDE/MGNABCDE/../MGNABCDE/MGNABCDE.dproj"), true},
      {t.Path("Fuentes/GNABCDE/nada/../MGNABCDE/x.dproj"), t.Path("Fuentes/GNABCDE/nada/../MGNABCDE/x.dproj"), false},
      {"", "", false},
  };
#ifdef _WIN32
  // The file system finds each as asked; nothing needs resolving.
  for (const auto& c : cases) {
    EXPECT_EQ(ResolveCase(c.asked), c.asked) << c.asked;
    EXPECT_EQ(ResolveExisting(c.asked).has_value(), c.exists) << c.asked;
  }
#else
  for (const auto& c : cases) {
    // A part with no match anywhere, such as nada or Win32, leaves the whole path as asked. A '..'
    // part is kept literally, so the parts after it resolve against the folder it follows.
    EXPECT_EQ(ResolveCase(c.asked), c.want) << c.asked;
    EXPECT_EQ(ResolveExisting(c.asked).has_value(), c.exists) << c.asked;
  }
#endif
}

}  // namespace
}  // namespace platform
