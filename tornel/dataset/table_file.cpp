/*
 * Saves a MemTable to an XML file and loads it back with pugixml; it also reads one-letter flags.
 * Saving posts any pending row and writes a fields section and a rows section, with one attribute
 * per non-null value. The text is then written atomically. Loading parses the bytes and replays
 * each row through Append, the Set methods and Post on the caller's table. Sizes and types
 * therefore come from the table's own declaration; the file's fields section is never read. A
 * failed load empties the table, backs up and deletes the file, and rethrows the error.
 */
#include "tornel/dataset/table_file.h"

#include <pugixml.hpp>

#include <sstream>

#include "base/strings.h"
#include "platform/files.h"

namespace tornel {

namespace {

// Field names become attribute names of the rows, so they must be XML names
// without a namespace prefix.
bool IsXmlName(std::string_view name) {
  // Only ASCII letters and underscore may start a name, and digits, '-' and '.' may follow. A ':'
  // is rejected, so no prefix is possible, and "1ST" fails on its first character.
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (name.empty() || !letter(name[0])) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  }
  return true;
}

void LoadRows(MemTable& table, const std::string& file) {
  std::string bytes = platform::ReadFileBytes(file);
  pugi::xml_document doc;
  pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
  if (!parsed)
    throw base::EDOMParseError("Cannot load table file \"" + file + "\": " +
                                   parsed.description() + " at byte " +
                                   std::to_string(parsed.offset));
  pugi::xml_node root = doc.document_element();
  if (std::string_view(root.name()) != "table")
    throw ETableFileError("Cannot load table file \"" + file + "\": it holds no table");

  const auto& fields = table.Fields();
  // If there is no rows element, the range is empty and the table loads with no rows and no error.
  for (pugi::xml_node row : root.child("rows").children("row")) {
    table.Append();
    for (const FieldDef& field : fields) {
      // Attributes are looked up by each declared field's name. Undeclared attributes are never
      // read, and a missing one leaves the field null.
      pugi::xml_attribute value = row.attribute(field.name.c_str());
      if (!value) continue;
      if (field.type == FieldType::kText) {
        table.SetText(field.name, value.value());
        continue;
      }
      std::string_view flag = value.value();
      // Only lowercase "true" and "false" are accepted; "yes" throws in the middle of a row, and
      // the caller then empties the table.
      if (flag != "true" && flag != "false")
        throw ETableFileError("Cannot load table file \"" + file + "\": field " + field.name +
                              " holds \"" + std::string(flag) + "\", not a Boolean");
      table.SetBool(field.name, flag == "true");
    }
    table.Post();
  }
  // The cursor ends on the first row, or at -1 when nothing loaded.
  table.First();
}

}  // namespace

void CargarTablaXml(MemTable& table, const std::string& file) {
  // The table is emptied first, so a blank name or a missing file also leaves it empty.
  table.EmptyTable();
  if (base::Trim(file).empty() || !platform::FileExists(file)) return;
  try {
    LoadRows(table, file);
  } catch (const base::Error&) {
    table.EmptyTable();
    // The user may still want what the broken file held, so it goes only
    // once a copy is kept; otherwise it stays and fails again next time.
    if (platform::KeepAsBackup(file).ok()) {
      // A file that cannot be deleted fails to load again next time: the
      // same error, shown again.
      platform::DeleteFile(file).IgnoreFailure();
    }
    throw;
  }
}

void GuardarTablaXml(MemTable& table, const std::string& file) {
  // Post runs before the blank-name check, so even a save that writes nothing ends in browse
  // state.
  table.Post();
  if (base::Trim(file).empty()) return;

  pugi::xml_document doc;
  pugi::xml_node decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  pugi::xml_node root = doc.append_child("table");
  root.append_attribute("name") = table.Name().c_str();

  const auto& fields = table.Fields();
  pugi::xml_node defs = root.append_child("fields");
  for (const FieldDef& field : fields) {
    // Every field name is checked before anything is written, so a bad name leaves any existing
    // file unchanged.
    if (!IsXmlName(field.name))
      throw ETableFileError("Cannot save table " + table.Name() + ": field name \"" + field.name +
                            "\" cannot be stored");
    pugi::xml_node def = defs.append_child("field");
    def.append_attribute("name") = field.name.c_str();
    if (field.type == FieldType::kText) {
      def.append_attribute("type") = "text";
      def.append_attribute("size") = field.size;
    } else {
      def.append_attribute("type") = "boolean";
    }
  }

  pugi::xml_node rows = root.append_child("rows");
  for (int r = 0; r < table.RecordCount(); ++r) {
    pugi::xml_node row = rows.append_child("row");
    // A null value gets no attribute, which is how a load tells null apart from empty text.
    for (size_t f = 0; f < fields.size(); ++f) {
      const FieldValue& value = table.Value(r, f);
      if (const auto* text = std::get_if<std::string>(&value)) {
        row.append_attribute(fields[f].name.c_str()) = text->c_str();
      } else if (const bool* flag = std::get_if<bool>(&value)) {
        row.append_attribute(fields[f].name.c_str()) = *flag ? "true" : "false";
      }
    }
  }

  std::ostringstream out;
  doc.save(out, "  ", pugi::format_indent, pugi::encoding_utf8);
  platform::WriteFileAtomic(file, out.str());
}

char PrimeraLetraMayuscula(std::string_view text) {
  std::string trimmed = base::Trim(text);
  if (trimmed.empty()) return '\0';
  char c = trimmed[0];
  // Only ASCII lowercase letters change; any other first byte, such as a digit, is returned as it
  // is.
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace tornel
