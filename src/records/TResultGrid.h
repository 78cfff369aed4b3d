#pragma once
// A result grid as the reports hold it: a title row and the data rows in a
// compact text table. Data row i is row i + 1 of the shown grid; the table's
// row filter decides which data rows are visible, and every count, scan and
// copy of the reports sees the visible rows only.
#include <QStringList>
#include <vector>

#include "storage/TTextTable.h"

namespace vantrel {

struct TResultGrid {
  explicit TResultGrid(int cols = 0) : Rows(cols) {}
  QStringList Titles;  // row 0; may be shorter than the column count
  TTextTable Rows;

  int ColCount() const { return Rows.ColCount(); }
  int DataRowCount() const { return Rows.VisibleCount(); }
  // Table row of visible data row i.
  int DataRow(int i) const { return Rows.VisibleRow(i); }
  std::vector<int> VisibleRows() const {
    std::vector<int> rows(static_cast<size_t>(Rows.VisibleCount()));
    for (int i = 0; i < Rows.VisibleCount(); ++i) rows[static_cast<size_t>(i)] = Rows.VisibleRow(i);
    return rows;
  }
  // Empties the grid and gives it a title row.
  void Reset(const QStringList &titles, int cols) {
    Rows.Clear();
    Rows.SetColCount(cols);
    Titles = titles;
  }
  QString Title(int col) const { return col < Titles.size() ? Titles[col] : QString(); }
};

}  // namespace vantrel
