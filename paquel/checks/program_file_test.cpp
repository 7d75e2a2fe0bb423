/*
 * Checks DesglosarDpr on program files written to a temporary folder: which uses-clause units and
 * form twins it lists for a client program, and that a server program file must set its title.
 */
#include "paquel/checks/program_file.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "paquel/checks/check_error.h"
#include "platform/paths.h"
#include "testsupport/temp_dir.h"

namespace paquel {
namespace {

using List = std::vector<std::string>;

TEST(DesglosarDpr, UsesClauseItemsWithTheirFormTwins) {
  testsupport::TempDir t;
  struct Case {
    const char* name;
    std::string text;
    List want;  // relative to the program file's folder
  } cases[] = {
      {"the clause up to the first semicolon",
       "program X;\r\n\r\nuses\r\n  Forms,\r\n  UFoo in 'UFoo.pas' {Foo},\r\n"
       "  UBar in '..\\Comun\\UBar.pas';\r\n  UAfter in 'UAfter.pas';\r\n",
       {"UFoo.pas", "ufoo.dfm", "../Comun/UBar.pas", "../comun/ubar.dfm"}},
      {"a commented entry still counts, LF ends",
       "program X;\nuses\n  // UOld in 'UOld.pas',\n  UPasivos in 'UPasivos.pas';\n",
       {"UOld.pas", "uold.dfm", "UPasivos.pas", "upasivos.dfm"}},
      {"drive M: only for the unit that is warned about",
       "program X;\nuses\n  URERRLQ2 in 'M:\\Comun\\URERRLQ2.pas',\n  UCom in 'm:\\Comun\\UCom.pas',\n"
       "  UMine in 'UMine.pas';\n",
       {"M:/Comun/URERRLQ2.pas", "UMine.pas", "umine.dfm"}},
      {"uses on the first line is not found", "uses\n  UFoo in 'UFoo.pas';\n", {}},
      {"uses with other text on its line", "program X;\nuses Forms, UFoo in 'UFoo.pas';\n", {}},
      {"Uses in other case", "program X;\nUses\n  UFoo in 'UFoo.pas';\n", {}},
      {"a clause that never closes runs to the end", "program X;\nuses\n  UA in 'UA.pas',\n  UB in 'UB",
       {"UA.pas", "ua.dfm", "UB", "ub.dfm"}},
      {"an empty quoted path", "program X;\nuses\n  UA in '';\n", {"", ".dfm"}},
  };
  for (const auto& c : cases) {
    // Every case writes the same client file, whose name does not match the server name for
    // GNABCDE, so only the uses clause is read.
    std::string dpr = t.Write("fuente/CGNABCDE.dpr", c.text);
    List got;
    DesglosarDpr(dpr, "GNABCDE", got);
    List want;
    // Expected paths are joined to the file's folder with native separators, as the listing joins
    // its folder and each unit path.
    for (const std::string& w : c.want) want.push_back(t.Path("fuente/") + platform::NativePath(w));
    EXPECT_EQ(got, want) << c.name;
  }
}

TEST(DesglosarDpr, ServerProgramFileMustSetTheTitle) {
  testsupport::TempDir t;
  List got;
  // The name differs in case and the title assignment is lower case; both comparisons ignore case,
  // so this file passes.
  std::string ok = t.Write("s/mgnabcde.DPR", "begin\r\n  application.title := 'Servidor';\r\nend.\r\n");
  EXPECT_NO_THROW(DesglosarDpr(ok, "GNABCDE", got));
  // This file has a uses clause but no title, so the server branch throws without reading any
  // unit.
  std::string bad = t.Write("s/MGNABCDE.dpr", "program M;\r\nuses\r\n  UX in 'UX.pas';\r\nbegin\r\nend.\r\n");
  try {
    DesglosarDpr(bad, "GNABCDE", got);
    FAIL();
  } catch (const EPaquel& e) {
    EXPECT_STREQ(e.what(),
                 "En el servidor, en la configuracion del proyecto no ha asignado la propiedad "
                 "appearance -> title");
  }
  // Neither server call appended anything to got.
  EXPECT_TRUE(got.empty());
  // A missing file fails while being read, with the reader's own error class.
  EXPECT_THROW(DesglosarDpr(t.Path("s/none.dpr"), "GNABCDE", got), base::EFOpenError);
}

}  // namespace
}  // namespace paquel
