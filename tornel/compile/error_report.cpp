/*
 * Makes the CdsErrores table, strips the bold key markup for the text report, and sends each new
 * row either to the table or, while divert is set, to a side list.
 */
#include "tornel/compile/error_report.h"

#include "platform/files.h"

namespace tornel {

MemTable MakeCdsErrores() {
  return MemTable("CdsErrores", {{"TXT_ERRO", FieldType::kText, 2048, "TXT_ERRO"}});
}

std::string KeyedRowText(std::string_view key, std::string_view message) {
  return "<b>" + std::string(key) + "</b>  " + std::string(message);
}

std::string WithoutMarkup(std::string_view row) {
  if (!row.starts_with("<b>")) return std::string(row);
  size_t close = row.find("</b>", 3);
  if (close == std::string_view::npos) return std::string(row);
  // Only a leading "<b>" and the first "</b>" after it are removed; later bold pairs stay, and a
  // row with no closing tag comes back unchanged.
  return std::string(row.substr(3, close - 3)) + std::string(row.substr(close + 4));
}

void WriteTextReport(const MemTable& CdsErrores, const std::string& path) {
  const size_t field = CdsErrores.FieldIndex("TXT_ERRO");
  std::string text;
  for (int row = 0; row < CdsErrores.RecordCount(); ++row) {
    // A cell that holds no string is written as an empty line, so the file keeps one line per row.
    const auto* value = std::get_if<std::string>(&CdsErrores.Value(row, field));
    text += WithoutMarkup(value ? *value : std::string());
    text += '\n';
  }
  platform::WriteFileAtomic(path, text);
}

void ErrorTable::AgregarError(std::string_view key, std::string_view message) {
  AppendRow(KeyedRowText(key, message));
}

void ErrorTable::AgregarMensajeError(std::string_view message) { AppendRow(message); }

void ErrorTable::AppendRow(std::string_view row) {
  if (divert) {
    divert->emplace_back(row);
    return;
  }
  gBoErrores = true;
  CdsErrores.Append();
  CdsErrores.SetText("TXT_ERRO", row);
  CdsErrores.Post();
}

void ErrorTable::Clear() {
  CdsErrores.EmptyTable();
  gBoErrores = false;
}

}  // namespace tornel
