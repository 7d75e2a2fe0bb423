// The error table of a compile run and its plain-text report. Keyed rows
// carry their key in bold markup ("<b>key</b>  message") for the previewed
// report; the text report shows the same rows without it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tornel/dataset/mem_table.h"

namespace tornel {

// CdsErrores: one text field TXT_ERRO of 2048 characters.
MemTable MakeCdsErrores();

std::string KeyedRowText(std::string_view key, std::string_view message);
// A row's text without the bold markup around its key.
std::string WithoutMarkup(std::string_view row);

// The text of a row of CdsErrores, with its markup.
std::string ErrorRowText(const MemTable& CdsErrores, int row);

// Writes every row of CdsErrores, in order, one per line, without markup;
// the file is replaced whole or not at all. Throws EFCreateError.
void WriteTextReport(const MemTable& CdsErrores, const std::string& path);

// The error rows of a run.
struct ErrorTable {
  MemTable CdsErrores = MakeCdsErrores();

  // A keyed row: the key in bold, two blanks, the message.
  void AgregarError(std::string_view key, std::string_view message);
  // A plain row.
  void AgregarMensajeError(std::string_view message);
  void Clear();
  int Count() const { return CdsErrores.RecordCount(); }
  // Rows were added since the last Clear.
  bool gBoErrores() const { return Count() > 0; }
  // Every row without markup, in order.
  std::vector<std::string> Rows() const;

  // While set, new rows go to this list instead of the table: a project
  // keeps its rows until the projects before it are done, so the table
  // comes out in walk order whatever order builds end in.
  std::vector<std::string>* divert = nullptr;
  // Adds a row kept aside, as it was made.
  void AppendRow(std::string_view row);
};

// Sends an error table's new rows to a list for as long as it lives.
class DivertRows {
 public:
  DivertRows(ErrorTable& table, std::vector<std::string>* rows) : table_(table), saved_(table.divert) {
    table_.divert = rows;
  }
  ~DivertRows() { table_.divert = saved_; }
  DivertRows(const DivertRows&) = delete;
  DivertRows& operator=(const DivertRows&) = delete;

 private:
  ErrorTable& table_;
  std::vector<std::string>* saved_;
};

}  // namespace tornel
