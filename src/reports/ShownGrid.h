#pragma once
// A grid as it is printed and exported: its columns by position, each with a
// title (titles may be empty or repeated), and the text each cell is shown as.
// Rows are read one at a time, so a million records are never copied; print
// and export jobs read them on a worker thread, so the rows a grid reads must
// not change while a job runs.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/TTextTable.h"

namespace vantrel {

// One row's shown texts as UTF-8, one view per column; the views point into the
// grid's data or into Owned and stay valid until the buffer is filled again.
// A buffer serves one grid (it remembers texts made for that grid's columns).
struct TRowTexts {
  std::vector<std::string_view> Cells;
  std::vector<std::string> Owned;  // texts changed for showing
  std::vector<std::string> Keys;   // the stored text each Owned one was made from (reused while it repeats)
  std::vector<std::string_view> Raw;
};

class TShownGrid {
 public:
  virtual ~TShownGrid() = default;
  virtual int ColumnCount() const = 0;
  virtual QString Title(int col) const = 0;
  virtual int RowCount() const = 0;
  virtual void Row(int row, TRowTexts &texts) const = 0;
  // Whether column 0 holds row numbers: printed, left out of workbooks.
  virtual bool Numbered() const { return false; }
};
using TShownGridPtr = std::shared_ptr<const TShownGrid>;

// Rows of plain texts (summary grids, small lists).
class TListGrid : public TShownGrid {
 public:
  TListGrid(QStringList titles, const std::vector<QStringList> &rows);
  int ColumnCount() const override { return FColumns; }
  QString Title(int col) const override { return FTitles.value(col); }
  int RowCount() const override { return static_cast<int>(FRows.size()); }
  void Row(int row, TRowTexts &texts) const override;

 private:
  QStringList FTitles;
  std::vector<std::vector<std::string>> FRows;  // UTF-8
  int FColumns = 0;
};

// The summary grid as it prints: each summary column becomes a row (its title
// first), with no title row of its own.
std::vector<QStringList> TransposedRows(const std::vector<QStringList> &rows);

// The row-number column of a grid.
struct TRowNumbers {
  bool On = false;
  int Start = 1;
  bool ByTableRow = false;  // start + table row (grids numbering their stored rows), else start + position
};

// Chosen rows and columns of a text table, shown through a display rule.
class TTableGrid : public TShownGrid {
 public:
  // Shown text of a stored cell of a table column.
  using TDisplay = std::function<QString(int col, const QString &raw)>;
  // columns: table columns in print order; titles: one per entry; displayColumns:
  // the table columns whose text the display rule may change (others are shown as stored).
  TTableGrid(std::shared_ptr<const TTextTable> table, std::vector<int> rows, std::vector<int> columns,
             QStringList titles, TDisplay display = {}, std::vector<int> displayColumns = {}, TRowNumbers numbers = {});
  int ColumnCount() const override { return static_cast<int>(FColumns.size()) + (FNumbers.On ? 1 : 0); }
  QString Title(int col) const override;
  int RowCount() const override { return static_cast<int>(FRowList.size()); }
  void Row(int row, TRowTexts &texts) const override;
  bool Numbered() const override { return FNumbers.On; }

 private:
  std::shared_ptr<const TTextTable> FTable;
  std::vector<int> FRowList, FColumns;
  QStringList FTitles;
  TDisplay FDisplay;
  std::vector<char> FDisplayed;  // by table column
  TRowNumbers FNumbers;
};

}  // namespace vantrel
