// The error table of a compile run and its plain-text report. Keyed rows
// carry their key in bold markup ("<b>key</b>  message") for the previewed
// report; the text report shows the same rows without it.
#pragma once

#include <string>
#include <string_view>

#include "tornel/settings/mem_table.h"

namespace tornel {

// CdsErrores: one text field TXT_ERRO of 2048 characters.
MemTable MakeCdsErrores();

std::string KeyedRowText(std::string_view key, std::string_view message);
// A row's text without the bold markup around its key.
std::string WithoutMarkup(std::string_view row);

// Writes every row of CdsErrores, in order, one per line, without markup;
// the file is replaced whole or not at all. Throws EFCreateError.
void WriteTextReport(const MemTable& CdsErrores, const std::string& path);

// The error rows of a run and the flag that rows were added.
struct ErrorTable {
  MemTable CdsErrores = MakeCdsErrores();
  bool gBoErrores = false;  // set by both add operations, cleared by Clear

  // A keyed row: the key in bold, two blanks, the message.
  void AgregarError(std::string_view key, std::string_view message);
  // A plain row.
  void AgregarMensajeError(std::string_view message);
  void Clear();
  int Count() const { return CdsErrores.RecordCount(); }
  // The last row without markup; empty when there is none.
  std::string LastRow() const;
};

}  // namespace tornel
