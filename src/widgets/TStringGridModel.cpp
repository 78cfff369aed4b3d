/*
 * Presents a shared text table to Qt views, translating between model rows, which count only the
 * visible rows, and table rows. Reads enter through data(), which maps the model row with TableRow
 * and then takes the text, check mark or colour from the table and the hooks. Setters store the
 * new state first and then announce the affected cells or header sections, so that views ask
 * again. The title's mark follows the rows: SetRowChecked ends in UpdateTitleCheck.
 */
#include "widgets/TStringGridModel.h"

#include <QBrush>
#include <algorithm>

namespace vantrel {

TStringGridModel::TStringGridModel(QObject *parent)
    : QAbstractTableModel(parent), FTable(std::make_shared<TTextTable>()), FBand(QColor(0xf3, 0xf6, 0xfa)) {}

void TStringGridModel::SetTable(std::shared_ptr<TTextTable> table) {
  beginResetModel();
  // A null pointer becomes a new empty table, so FTable can be dereferenced everywhere without a
  // check.
  FTable = table ? std::move(table) : std::make_shared<TTextTable>();
  endResetModel();
}

int TStringGridModel::AppendRow(const QStringList &cells) {
  if (FTable->IsFiltered()) {
    // Whether the row shows is known only once it is stored.
    const int row = FTable->AddRow(cells);
    // A reset also makes the views drop their selection and current cell, which the plain
    // insertion below keeps.
    Refresh();
    return row;
  }
  const int n = FTable->RowCount();
  // The new row's index is the old count, so with 3 rows the announced range is 3 to 3. Qt
  // requires this call before the table grows.
  beginInsertRows({}, n, n);
  const int row = FTable->AddRow(cells);
  endInsertRows();
  return row;
}

void TStringGridModel::Refresh() {
  beginResetModel();
  endResetModel();
}

void TStringGridModel::RepaintCells() {
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TStringGridModel::SetColumnTitles(const QStringList &titles) {
  FTitles = titles;
  if (columnCount() > 0) emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TStringGridModel::SetColumnTitle(int col, const QString &title) {
  // Titles may be set for columns the table does not have yet. On an empty list, column 3 first
  // pads to four empty titles and then fills the last; the header signal is sent only for an
  // existing column.
  if (col < 0) return;
  while (FTitles.size() <= col) FTitles << QString();
  FTitles[col] = title;
  if (col < columnCount()) emit headerDataChanged(Qt::Horizontal, col, col);
}

void TStringGridModel::SetCheckBoxes(bool on) {
  if (FCheckBoxes == on) return;
  FCheckBoxes = on;
  RepaintCells();
  if (columnCount() > CheckColumn) emit headerDataChanged(Qt::Horizontal, CheckColumn, CheckColumn);
}

void TStringGridModel::SetTitleChecked(bool checked) {
  // Unchanged state ends here, so TitleCheckChanged reports real changes only.
  if (FTitleChecked == checked) return;
  FTitleChecked = checked;
  if (columnCount() > CheckColumn) emit headerDataChanged(Qt::Horizontal, CheckColumn, CheckColumn);
  emit TitleCheckChanged(checked);
}

void TStringGridModel::UpdateTitleCheck() {
  // Hidden and filtered rows count too: the title speaks for the whole list.
  SetTitleChecked(FTable->RowCount() > 0 && FTable->CheckedCount() == FTable->RowCount());
}

void TStringGridModel::SetRowChecked(int row, bool checked) {
  if (row < 0 || row >= FTable->RowCount()) return;
  // The old mark has to be read before it is overwritten.
  const bool changed = FTable->Checked(row) != checked;
  FTable->SetChecked(row, checked);
  if (changed) {
    const int m = ModelRow(row);
    // A filtered-out row has no cell to repaint, but its change is still reported through
    // RowCheckChanged.
    if (m >= 0) emit dataChanged(index(m, CheckColumn), index(m, CheckColumn), {Qt::CheckStateRole});
    emit RowCheckChanged(row, checked);
  }
  UpdateTitleCheck();
}

// Announces the whole check column as one range and sends no RowCheckChanged for the single rows.
void TStringGridModel::SetAllChecked(bool checked) {
  FTable->SetAllChecked(checked);
  if (rowCount() > 0 && columnCount() > CheckColumn)
    emit dataChanged(index(0, CheckColumn), index(rowCount() - 1, CheckColumn), {Qt::CheckStateRole});
  SetTitleChecked(checked);
}

void TStringGridModel::SetNumbering(bool on, int start) {
  FNumbering = on;
  FNumberStart = start;
  if (rowCount() > 0 && columnCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}

void TStringGridModel::SetFixedColumn(bool on) {
  FFixedColumn = on;
  RepaintCells();
}

void TStringGridModel::SetBanding(bool on, const QColor &band) {
  FBanding = on;
  // An invalid colour, the default argument, keeps the band colour in use.
  if (band.isValid()) FBand = band;
  RepaintCells();
}

void TStringGridModel::SetCellAlignment(Qt::Alignment alignment) {
  FAlignment = alignment;
  RepaintCells();
}

void TStringGridModel::SetDisplayTextHook(TDisplayTextHook hook) {
  FDisplayText = std::move(hook);
  RepaintCells();
}

void TStringGridModel::SetFontColorHook(TFontColorHook hook) {
  FFontColor = std::move(hook);
  RepaintCells();
}

int TStringGridModel::ModelRow(int tableRow) const {
  if (tableRow < 0 || tableRow >= FTable->RowCount()) return -1;
  if (!FTable->IsFiltered()) return tableRow;
  // Visible rows are kept in table order: binary search.
  const int n = FTable->VisibleCount();
  // With visible rows 1, 4 and 6, looking for 4 ends at lo = 1. Looking for 5 ends at lo = 2,
  // where row 6 is found instead, so the result is -1.
  int lo = 0, hi = n;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (FTable->VisibleRow(mid) < tableRow) lo = mid + 1;
    else hi = mid;
  }
  // lo equals n when every visible row is smaller, so the bound is tested before the table is
  // read.
  return lo < n && FTable->VisibleRow(lo) == tableRow ? lo : -1;
}

QString TStringGridModel::RawText(int col, int tableRow) const {
  if (tableRow < 0 || tableRow >= FTable->RowCount()) return {};
  return FTable->Cell(col, tableRow);
}

QString TStringGridModel::ShownText(int col, int tableRow) const {
  if (tableRow < 0 || tableRow >= FTable->RowCount()) return {};
  // Widened to 64 bits so a start near the int limit cannot overflow. Numbers follow the table
  // row, so with start 1 table row 4 shows 5 even when rows above it are filtered out. The display
  // hook is not asked here.
  if (col == NumberColumn && FNumbering) return QString::number(static_cast<qint64>(FNumberStart) + tableRow);
  const QString raw = FTable->Cell(col, tableRow);
  return FDisplayText ? FDisplayText(col, tableRow, raw) : raw;
}

int TStringGridModel::rowCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : FTable->VisibleCount();
}

int TStringGridModel::columnCount(const QModelIndex &parent) const {
  return parent.isValid() ? 0 : FTable->ColCount();
}

QVariant TStringGridModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const int col = index.column();
  const int row = TableRow(index.row());
  const bool fixed = col == NumberColumn && (FFixedColumn || FNumbering);
  switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
      return ShownText(col, row);
    case Qt::CheckStateRole:
      if (FCheckBoxes && col == CheckColumn) return FTable->Checked(row) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::ForegroundRole: {
      // Cells of a fixed or numbered column 0 never reach the colour hook.
      if (!FFontColor || fixed) return {};
      const QString raw = FTable->Cell(col, row);
      const QString shown = FDisplayText ? FDisplayText(col, row, raw) : raw;
      const QColor c = FFontColor(col, row, raw, shown);
      return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::BackgroundRole:
      if (fixed) return QBrush(QColor(0xe9, 0xee, 0xf4));
      // Uses the model row's parity, so the bands keep alternating when a filter hides rows.
      if (FBanding && (index.row() & 1)) return QBrush(FBand);
      return {};
    case Qt::TextAlignmentRole:
      if (fixed) return int(Qt::AlignCenter);
      return int(FAlignment);
    default:
      return {};
  }
}

bool TStringGridModel::setData(const QModelIndex &index, const QVariant &value, int role) {
  if (!index.isValid() || role != Qt::CheckStateRole || !FCheckBoxes || index.column() != CheckColumn) return false;
  // SetRowChecked emits dataChanged itself. A partially checked value counts as unchecked.
  SetRowChecked(TableRow(index.row()), value.toInt() == Qt::Checked);
  return true;
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  // value() gives an empty string for a section that has no title.
  if (role == Qt::DisplayRole) return FTitles.value(section);
  if (role == Qt::CheckStateRole && FCheckBoxes && section == CheckColumn)
    return FTitleChecked ? Qt::Checked : Qt::Unchecked;
  return {};
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex &index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  // This flag lets the standard item delegate turn a click or the space key into a setData call.
  if (FCheckBoxes && index.column() == CheckColumn) f |= Qt::ItemIsUserCheckable;
  return f;
}

}  // namespace vantrel
