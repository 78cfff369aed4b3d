#pragma once
// A compact table of text cells: the core form of every result grid. Rows are
// stored as "\0"-separated UTF-8 blobs in a chunked arena (about one byte of
// overhead a cell), so a million records fit in a few hundred megabytes. A
// row filter selects the visible rows without touching the data. Each row
// carries a check mark (the check-box column of list grids) that moves with it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "storage/TRowFilter.h"

namespace vantrel {

class TTextTable {
 public:
  explicit TTextTable(int colCount = 0) : FColCount(colCount) {}
  TTextTable(const TTextTable &) = delete;
  TTextTable &operator=(const TTextTable &) = delete;
  TTextTable(TTextTable &&) = default;  // report results are handed over whole
  TTextTable &operator=(TTextTable &&) = default;

  int ColCount() const { return FColCount; }
  // Changes the number of columns; cells beyond it are dropped, new ones are empty.
  void SetColCount(int count) { FColCount = count; }
  int RowCount() const { return static_cast<int>(FRows.size()); }

  // Removes every row and the filter.
  void Clear();
  void Reserve(int rows) { FRows.reserve(static_cast<size_t>(rows)); }

  // Appends a row; missing cells are empty, extra ones are dropped. Returns its index.
  int AddRow(const std::vector<std::string_view> &cells);
  // The same from a plain array: the cells are written straight into the arena
  // (no temporary row string), the bulk path of record loading.
  int AddRow(const std::string_view *cells, int count);
  int AddRow(const QStringList &cells);
  int AddEmptyRow() { return AddRow(std::vector<std::string_view>{}); }
  void InsertRow(int index, const QStringList &cells);
  void RemoveRow(int index);
  // Keeps the rows for which keep(row) is true, in order.
  template <typename Pred>
  void KeepRows(Pred &&keep) {
    std::vector<uint64_t> rows;
    rows.reserve(FRows.size());
    FCheckedCount = 0;
    for (int r = 0; r < RowCount(); ++r)
      if (keep(r)) {
        rows.push_back(FRows[static_cast<size_t>(r)]);
        if (rows.back() & CheckBit) ++FCheckedCount;
      }
    FRows.swap(rows);
    Refilter();
  }

  std::string_view CellBytes(int col, int row) const;
  QString Cell(int col, int row) const;
  QStringList Row(int row) const;
  // Every cell of a row in one pass (views valid until the table changes).
  void RowCells(int row, std::vector<std::string_view> &cells) const;
  // The row's cells as stored: joined by "\0", trailing empty cells may be missing.
  std::string_view RowBytes(int row) const {
    size_t size;
    const char *data = RowData(row, size);
    return {data, size};
  }
  void SetCell(int col, int row, std::string_view value);
  void SetCell(int col, int row, const QString &value);
  // Replaces a whole row's cells in one step (missing cells empty); its check mark stays.
  void SetRow(int row, const QStringList &cells);

  // Sorts the rows by one column (stable); numeric compares as numbers, else as
  // text. The last fixedLast rows (a totals row) stay where they are.
  void SortByColumn(int col, bool ascending = true, bool numeric = false, int fixedLast = 0);

  // --- check marks (new rows are unchecked) ---------------------------------------
  bool Checked(int row) const { return (FRows.at(static_cast<size_t>(row)) & CheckBit) != 0; }
  void SetChecked(int row, bool checked);
  void SetAllChecked(bool checked);
  int CheckedCount() const { return FCheckedCount; }

  // --- visible rows --------------------------------------------------------------
  void SetFilter(const TRowFilter &filter);
  void ClearFilter();
  const TRowFilter &Filter() const { return FFilter; }
  bool IsFiltered() const { return FFiltered; }
  // Recomputes the visible rows after the data changed under an active filter.
  void Refilter();
  int VisibleCount() const { return FFiltered ? static_cast<int>(FVisible.size()) : RowCount(); }
  // Data row shown at visible position i.
  int VisibleRow(int i) const { return FFiltered ? FVisible[static_cast<size_t>(i)] : i; }
  bool IsRowVisible(int row) const;

  // Bytes held (arena blocks and row index), for memory budgets.
  size_t MemoryBytes() const;

 private:
  static constexpr size_t BlockSize = 1 << 20;
  static constexpr uint64_t CheckBit = uint64_t(1) << 63;  // in a row reference
  uint64_t Store(const char *data, size_t size);
  const char *RowData(int row, size_t &size) const;
  std::string JoinCells(const std::vector<std::string_view> &cells) const;
  char *Reserve(size_t size, uint64_t &ref);
  // A row's old bytes are no longer used; once they outweigh the rest, the
  // arena is copied without them (rows written again and again stay bounded).
  void Discard(int row);
  void CompactWhenWasteful();

  int FColCount = 0;
  std::vector<std::unique_ptr<char[]>> FBlocks;
  std::vector<size_t> FBlockSizes;
  size_t FUsed = 0;  // bytes used in the last block
  size_t FDeadBytes = 0;  // arena bytes of rows replaced or removed
  std::vector<uint64_t> FRows;  // (check bit | block << 32 | offset); the row blob is length-prefixed
  int FCheckedCount = 0;
  TRowFilter FFilter;
  bool FFiltered = false;
  std::vector<int> FVisible;
};

}  // namespace vantrel
