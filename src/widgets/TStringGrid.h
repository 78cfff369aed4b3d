#pragma once
// The grid of every list and report: a table view over a core TTextTable.
//
// Rows and columns are the table's: table row r is the r-th data row (the
// title row is not part of the table; its texts are the column titles). With
// check boxes on, column 1 shows the table's check mark of each row and the
// title shows one that is checked exactly when every row is, filtered rows
// included. With numbering on, column 0 shows start + r. Hooks change only
// what a cell shows; copy, export and filters read what the hooks return
// (copy) or the stored text (filters, Table()).
#include <QTableView>
#include <functional>
#include <memory>

#include "storage/TRowFilter.h"
#include "storage/TTextTable.h"
#include "widgets/TStringGridModel.h"

namespace vantrel {

class TGridHeader;

class TStringGrid : public QTableView {
  Q_OBJECT
 public:
  explicit TStringGrid(QWidget *parent = nullptr);
  // A named list with check boxes, row numbers, a fixed number column and banded rows.
  static TStringGrid *CheckList(const QString &name, const QString &accessible, QWidget *parent);

  // --- data ----------------------------------------------------------------------
  TTextTable &Table() { return FModel->Table(); }
  const TTextTable &Table() const { return FModel->Table(); }
  // Shows another table (for example a report's record table); the grid keeps a reference.
  void SetTable(std::shared_ptr<TTextTable> table);
  const std::shared_ptr<TTextTable> &SharedTable() const { return FModel->SharedTable(); }
  TStringGridModel *Model() const { return FModel; }
  // Call after changing Table() directly.
  void Refresh();
  // Empties the table, removes the filter, shows every column, sets colCount columns.
  void Reset(int colCount, const QStringList &titles = {});

  int RowCount() const { return Table().RowCount(); }
  int ColCount() const { return Table().ColCount(); }
  int AddRow(const QStringList &cells);
  QString Cell(int col, int row) const { return FModel->RawText(col, row); }
  QString ShownCell(int col, int row) const { return FModel->ShownText(col, row); }
  void SetCell(int col, int row, const QString &text);
  // Repaints one table row after its cells were changed in the table directly
  // (nothing when it is filtered out): only that row's area is drawn again.
  void RepaintRow(int row);

  void SetColumnTitles(const QStringList &titles) { FModel->SetColumnTitles(titles); }
  void SetColumnTitle(int col, const QString &title) { FModel->SetColumnTitle(col, title); }
  QString ColumnTitle(int col) const { return FModel->ColumnTitle(col); }

  // --- check boxes (column 1 and the title) -----------------------------------------
  void SetCheckBoxes(bool on) { FModel->SetCheckBoxes(on); }
  bool Checked(int row) const { return Table().Checked(row); }
  void SetChecked(int row, bool checked) { FModel->SetRowChecked(row, checked); }
  void SetAllChecked(bool checked) { FModel->SetAllChecked(checked); }
  bool TitleChecked() const { return FModel->TitleChecked(); }
  void SetTitleChecked(bool checked) { FModel->SetTitleChecked(checked); }
  int CheckedCount() const { return Table().CheckedCount(); }
  // After marks were set on Table() directly.
  void UpdateTitleCheck() { FModel->UpdateTitleCheck(); }
  // What a click on a row's box does: toggles it, updates the title, emits CheckClicked.
  void ToggleChecked(int row);
  // What a click on the title's box does: every row takes the title's new state.
  void ToggleTitleChecked();

  // --- looks -------------------------------------------------------------------------
  void SetNumbering(bool on, int start = 1) { FModel->SetNumbering(on, start); }
  void SetFixedColumn(bool on) { FModel->SetFixedColumn(on); }
  void SetTitleRowVisible(bool on);
  void SetBanding(bool on, const QColor &band = QColor()) { FModel->SetBanding(on, band); }
  void SetCellAlignment(Qt::Alignment alignment) { FModel->SetCellAlignment(alignment); }
  void SetRowSelect(bool on);
  void SetDisplayTextHook(TStringGridModel::TDisplayTextHook hook) { FModel->SetDisplayTextHook(std::move(hook)); }
  void SetFontColorHook(TStringGridModel::TFontColorHook hook) { FModel->SetFontColorHook(std::move(hook)); }
  void SetColumnWidth(int col, int width) { setColumnWidth(col, width); }
  // Fits every shown column to its title and the texts of the rows in view (and the first few hundred).
  // sampleRows: the first rows measured (besides those in view).
  void AutoSizeColumns(int sampleRows = 500);
  void AutoSizeColumn(int col, int sampleRows = 500);

  // --- columns, filter, order -----------------------------------------------------------
  void HideColumn(int col) { setColumnHidden(col, true); }
  void ShowColumn(int col) { setColumnHidden(col, false); }
  void ShowAllColumns();
  bool ColumnHidden(int col) const { return isColumnHidden(col); }

  void SetFilter(const TRowFilter &filter);
  void ClearFilter();
  bool FilterActive() const { return Table().IsFiltered(); }
  int VisibleRowCount() const { return Table().VisibleCount(); }
  int VisibleRow(int i) const { return Table().VisibleRow(i); }

  // Sorts the stored rows (numbers as numbers when every non-empty cell is one).
  void SortByColumn(int col, Qt::SortOrder order = Qt::AscendingOrder);
  // The last n rows (a totals row) stay last whatever the sort.
  void SetFixedLastRows(int n) { FFixedLast = n; }
  // Header clicks sort (except on the number and check columns).
  void SetSortOnTitleClick(bool on) { FSortOnClick = on; }

  // --- selection and copy ----------------------------------------------------------------
  int CurrentRow() const;  // table row of the current cell, -1 when none
  int CurrentCol() const { return currentIndex().isValid() ? currentIndex().column() : -1; }
  void SelectRow(int row);
  // The selected cells as shown, tab between cells and a line break between rows,
  // over the bounding rows and shown columns of the selection.
  QString SelectionText() const;
  void CopySelection() const;

 signals:
  void CheckClicked(int row, bool checked);
  void TitleCheckClicked(bool checked);
  void CellClicked(int col, int row);  // row -1: the title row
  void CellDoubleClicked(int col, int row);
  void RowActivated(int row);  // Enter on a row: what a click on it would do
  void Sorted(int col, Qt::SortOrder order);

 protected:
  void keyPressEvent(QKeyEvent *event) override;

 private:
  int WidthFor(int col, int sampleRows) const;

  TStringGridModel *FModel;
  TGridHeader *FHeader;
  bool FSortOnClick = true;
  int FFixedLast = 0;
  int FSortColumn = -1;
  Qt::SortOrder FSortOrder = Qt::AscendingOrder;
};

}  // namespace vantrel
