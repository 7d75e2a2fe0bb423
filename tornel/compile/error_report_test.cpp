/*
 * Checks the bold markup of keyed rows, and that the text report writes every row of CdsErrores in
 * order, cut to the field's width, and throws when its file cannot be made.
 */
#include "tornel/compile/error_report.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "base/strings.h"
#include "testsupport/temp_dir.h"

namespace tornel {
namespace {

TEST(ErrorReport, RowsWithAndWithoutMarkup) {
  EXPECT_EQ(KeyedRowText("GGNABC", "El proyecto Cliente no usa paquetes."),
            "<b>GGNABC</b>  El proyecto Cliente no usa paquetes.");
  // Only the leading key loses its markup; the later "<b>x</b>" stays.
  EXPECT_EQ(WithoutMarkup("<b>GGNABC</b>  msg <b>x</b>"), "GGNABC  msg <b>x</b>");
  EXPECT_EQ(WithoutMarkup("No se encontraron proyectos válidos para compilar"),
            "No se encontraron proyectos válidos para compilar");
  EXPECT_EQ(WithoutMarkup("<b>unclosed"), "<b>unclosed");
}

TEST(ErrorReport, TextReportHasOneLinePerRowInOrder) {
  testsupport::TempDir t;
  MemTable table = MakeCdsErrores();
  for (std::string row : {KeyedRowText("MGNX", "No realizó compilación: a error b"),
                          std::string("No se encontraron proyectos válidos para compilar"),
                          KeyedRowText("K", std::string(3000, 'z'))}) {
    table.Append();
    table.SetText("TXT_ERRO", row);
    table.Post();
  }
  std::string path = t.Path("Tornel.txt");
  WriteTextReport(table, path);
  // The 3000-character row is cut on storing; its markup "<b>K</b>  " takes 10 characters, leaving
  // 2038 "z" and the two blanks after the key.
  std::string want = "MGNX  No realizó compilación: a error b\n"
                     "No se encontraron proyectos válidos para compilar\n"
                     "K  " + std::string(2048 - 10, 'z') + "\n";  // the stored row holds 2048 characters
  EXPECT_EQ(testsupport::ReadAll(path), want);
  // The directory "gone" does not exist, so the file cannot be created.
  EXPECT_THROW(WriteTextReport(table, t.Path("gone/Tornel.txt")), base::EFCreateError);
}

}  // namespace
}  // namespace tornel
