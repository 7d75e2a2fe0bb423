/*
 * Adapts a MemTable to Qt's table model: each configured column maps to a table field through an
 * index resolved once, and rows are the table's records. data reads a cell's stored text and
 * passes it through an optional per-field display function. setData passes entered text through an
 * optional entry rule and writes it back with MoveTo, Edit, SetText or SetNull, then Post.
 * shown_rows_ is the row count the views were last told. Refresh compares it with the table to
 * choose between repainting cells and resetting.
 */
#include "tornel/window/mem_table_model.h"

namespace tornel {

MemTableModel::MemTableModel(MemTable& table, std::vector<Column> columns, bool editable,
                             QObject* parent)
    : QAbstractTableModel(parent), table_(table), columns_(std::move(columns)), editable_(editable) {
  // Field indices are looked up by name once, so field_index_ stays parallel to columns_ and no
  // cell read searches by name.
  for (const Column& c : columns_) field_index_.push_back(table_.FieldIndex(c.field));
  shown_rows_ = table_.RecordCount();
}

void MemTableModel::Refresh(bool force) {
  // With an unchanged record count the views keep their rows and every cell is repainted; 5 rows
  // and 3 columns signal (0,0) to (4,2). A changed count, or force, needs a full reset.
  if (!force && shown_rows_ == table_.RecordCount()) {
    if (shown_rows_ > 0) emit dataChanged(index(0, 0), index(shown_rows_ - 1, columnCount() - 1));
    return;
  }
  beginResetModel();
  shown_rows_ = table_.RecordCount();
  endResetModel();
}

int MemTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invalid root index has rows or columns.
  return parent.isValid() ? 0 : shown_rows_;
}

int MemTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

std::string MemTableModel::StoredText(int row, size_t field) const {
  const FieldValue& v = table_.Value(row, field);
  // Strings come out as stored and booleans as "True" or "False". Any other alternative gives
  // empty text.
  if (const auto* s = std::get_if<std::string>(&v)) return *s;
  if (const bool* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
  return {};
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const {
  // Checks the table itself rather than shown_rows_, so a row past the table's end reads as empty
  // before Refresh runs.
  if (!index.isValid() || index.row() >= table_.RecordCount()) return {};
  // The tip shows a cell whole where its column cuts it.
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
  const Column& column = columns_[static_cast<size_t>(index.column())];
  std::string text = StoredText(index.row(), field_index_[static_cast<size_t>(index.column())]);
  auto display = display_.find(column.field);
  if (display != display_.end()) text = display->second(text);
  return QString::fromStdString(text);
}

QVariant MemTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return {};
  if (orientation == Qt::Vertical) return {};
  const FieldDef& def = table_.Fields()[field_index_[static_cast<size_t>(section)]];
  return QString::fromStdString(def.label);
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (editable_ && index.isValid()) f |= Qt::ItemIsEditable;
  return f;
}

bool MemTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!editable_ || role != Qt::EditRole || !index.isValid() || index.row() >= table_.RecordCount())
    return false;
  const Column& column = columns_[static_cast<size_t>(index.column())];
  std::optional<std::string> stored = value.toString().toStdString();
  auto rule = entry_.find(column.field);
  // A rule returning nullopt makes the field null. Without a rule the text is stored as typed.
  if (rule != entry_.end()) stored = rule->second(*stored);
  // The write follows the table's cursor order: move to the row, begin editing, set the field,
  // post.
  table_.MoveTo(index.row());
  table_.Edit();
  if (stored)
    table_.SetText(column.field, *stored);
  else
    table_.SetNull(column.field);
  table_.Post();
  emit dataChanged(index, index);
  return true;
}

bool MemTableModel::removeRows(int row, int count, const QModelIndex& parent) {
  if (parent.isValid() || row < 0 || count <= 0 || row + count > table_.RecordCount()) return false;
  beginRemoveRows(parent, row, row + count - 1);
  // Performs count deletions, each at the same position row.
  for (int i = 0; i < count; ++i) {
    table_.MoveTo(row);
    table_.Delete();
  }
  // shown_rows_ follows the table before endRemoveRows, so the view's count and rowCount agree.
  shown_rows_ = table_.RecordCount();
  endRemoveRows();
  return true;
}

}  // namespace tornel
