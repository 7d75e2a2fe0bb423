#include "platform/tree_view.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/find_files.h"
#include "platform/path_resolve.h"
#include "testsupport/temp_dir.h"

namespace platform {
namespace {

// Every answer the system gives about a path, as one line.
std::string Answers(const std::string& path) {
  std::string line = std::to_string(FileExists(path)) + std::to_string(DirectoryExists(path)) +
                     std::to_string(PlainFileExists(path)) + std::to_string(static_cast<int>(KindOfEntry(path))) +
                     " case:" + ResolveCase(path) + " existing:" + ResolveExisting(path).value_or("-") +
                     " missing:" + ResolveMissing(path).value_or("-") + " listing:";
  const DirListing listing = ReadDirectory(path);
  line += listing.status.ok() ? "ok" : "failed";
  for (const DirEntry& e : listing.entries)
    line += " " + e.name + (e.is_dir ? "/" : "") + (e.plain_file ? "" : "~") + (e.link ? "@" : "");
  for (const DirEntry& e : SearchDirectory(path, "*.pas").entries) line += " pas:" + e.name;
  return line;
}

// The view answers as the system does, for what is there, what is there in
// another letter case, what is not, and what lies behind links.
TEST(TreeView, AnswersAsTheSystemDoes) {
  testsupport::TempDir t;
  t.Write("raiz/CGN/UGN.pas", "x");
  t.Write("raiz/CGN/UGN.dfm", "x");
  t.Write("raiz/CGN/Win32/Release/CGN.sdml", "x");
  t.Write("raiz/MGN/MGNDmrImp.PAS", "x");
  t.Write("otro/UOtro.pas", "x");
  ASSERT_EQ(::symlink(t.Path("otro").c_str(), t.Path("raiz/comun").c_str()), 0);
  ASSERT_EQ(::symlink("UGN.pas", t.Path("raiz/CGN/UAlias.pas").c_str()), 0);
  ASSERT_EQ(::symlink("nada", t.Path("raiz/roto").c_str()), 0);
  const std::vector<std::string> paths = {
      "raiz/CGN", "raiz/CGN/", "raiz/CGN/UGN.pas", "raiz/cgn/ugn.PAS", "raiz/CGN/Win64/Release",
      "raiz/CGN/Win32/Release/CGN.sdml", "raiz/cgn/win32/release/cgn.SDML", "raiz/CGN/UGN.pas/x",
      "raiz/MGN/MGNDmrImp.pas", "raiz/MGN/MGNDmrImp.dfm", "raiz/comun", "raiz/comun/UOtro.pas",
      "raiz/COMUN/uotro.pas", "raiz/CGN/UAlias.pas", "raiz/roto", "raiz/nada/mas", "raiz/CGN/../MGN",
      "raiz/./CGN", "raiz", "otro/UOtro.pas", "otro/uotro.pas",
  };
  std::vector<std::string> without, with;
  for (const std::string& p : paths) without.push_back(Answers(t.Path(p)));
  {
    const TreeView view(t.Path("raiz"));
    for (const std::string& p : paths) with.push_back(Answers(t.Path(p)));
  }
  for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(with[i], without[i]) << paths[i];
}

// The view is for checks that write nothing: what is written while it
// lives is not seen; once it ends, the system answers again.
TEST(TreeView, SeesTheTreeAsItWasWhenFirstAsked) {
  testsupport::TempDir t;
  t.Write("raiz/CGN/UGN.pas", "x");
  std::optional<TreeView> view(t.Path("raiz"));
  EXPECT_FALSE(FileExists(t.Path("raiz/CGN/Nuevo.pas")));
  t.Write("raiz/CGN/Nuevo.pas", "x");
  EXPECT_FALSE(FileExists(t.Path("raiz/CGN/Nuevo.pas")));
  EXPECT_EQ(ReadFileBytes(t.Path("raiz/CGN/UGN.pas")), "x");
  view.reset();
  EXPECT_TRUE(FileExists(t.Path("raiz/CGN/Nuevo.pas")));
  EXPECT_EQ(TreeView::Current(), nullptr);
}

}  // namespace
}  // namespace platform
