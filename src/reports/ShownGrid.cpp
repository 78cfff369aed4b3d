/*
 * Provides rows of shown text to readers that ask for one row at a time. TListGrid converts its
 * texts to UTF-8 once, when built, while TTableGrid keeps only row and column indexes and fetches
 * cells from a shared table on each call. Both fill the caller's TRowTexts with views, so the grid
 * and the buffer must outlive their use.
 */
#include "reports/ShownGrid.h"

#include <algorithm>

namespace vantrel {

TListGrid::TListGrid(QStringList titles, const std::vector<QStringList> &rows)
    : FTitles(std::move(titles)), FColumns(static_cast<int>(FTitles.size())) {
  // The widest row counts as well as the titles: 2 titles and a row of 3 cells give 3 columns, the
  // last with an empty title.
  for (const QStringList &r : rows) FColumns = std::max(FColumns, static_cast<int>(r.size()));
  FRows.reserve(rows.size());
  for (const QStringList &r : rows) {
    // Sized to the full width, so short rows end in empty cells.
    std::vector<std::string> cells(static_cast<size_t>(FColumns));
    for (int c = 0; c < r.size(); ++c) cells[static_cast<size_t>(c)] = r[c].toStdString();
    FRows.push_back(std::move(cells));
  }
}

void TListGrid::Row(int row, TRowTexts &texts) const {
  const auto &cells = FRows.at(static_cast<size_t>(row));
  texts.Cells.assign(cells.begin(), cells.end());
}

std::vector<QStringList> TransposedRows(const std::vector<QStringList> &rows) {
  int cols = 0;
  for (const QStringList &r : rows) cols = std::max(cols, static_cast<int>(r.size()));
  std::vector<QStringList> out(static_cast<size_t>(cols));
  for (int c = 0; c < cols; ++c)
    for (const QStringList &r : rows) out[static_cast<size_t>(c)] << r.value(c);
  // A missing cell becomes an empty text, which keeps later rows aligned: {A, 1}, {B} turns into
  // {A, B}, {1, ""}.
  return out;
}

TTableGrid::TTableGrid(std::shared_ptr<const TTextTable> table, std::vector<int> rows, std::vector<int> columns,
                       QStringList titles, TDisplay display, std::vector<int> displayColumns, TRowNumbers numbers)
    : FTable(std::move(table)),
      FRowList(std::move(rows)),
      FColumns(std::move(columns)),
      FTitles(std::move(titles)),
      FDisplay(std::move(display)),
      FDisplayed(static_cast<size_t>(std::max(FTable->ColCount(), 0)), 0),
      FNumbers(numbers) {
  // Without a display rule no column is flagged, so Row never calls an empty function.
  if (FDisplay)
    for (int c : displayColumns)
      if (c >= 0 && c < FTable->ColCount()) FDisplayed[static_cast<size_t>(c)] = 1;
}

QString TTableGrid::Title(int col) const {
  if (FNumbers.On) {
    if (col == 0) return {};
    --col;
  }
  return FTitles.value(col);
}

void TTableGrid::Row(int row, TRowTexts &texts) const {
  const int tableRow = FRowList.at(static_cast<size_t>(row));
  FTable->RowCells(tableRow, texts.Raw);
  const size_t n = FColumns.size() + (FNumbers.On ? 1 : 0);
  // All buffers get their size before any view is taken; growing Owned later could move its
  // strings and leave Cells dangling.
  texts.Cells.resize(n);
  texts.Owned.resize(n);
  texts.Keys.resize(n);
  size_t out = 0;
  if (FNumbers.On) {
    // With Start 1 and chosen table rows 4 and 7, the second row is numbered 2 by position or 8 by
    // table row.
    texts.Owned[0] = std::to_string(static_cast<long long>(FNumbers.Start) + (FNumbers.ByTableRow ? tableRow : row));
    texts.Cells[out++] = texts.Owned[0];
  }
  for (const int col : FColumns) {
    const std::string_view raw =
        col >= 0 && col < static_cast<int>(texts.Raw.size()) ? texts.Raw[static_cast<size_t>(col)] : std::string_view();
    // Empty cells bypass the rule, so a fresh, empty key can never pass for a cached text.
    if (col >= 0 && col < static_cast<int>(FDisplayed.size()) && FDisplayed[static_cast<size_t>(col)] && !raw.empty()) {
      // Neighbouring records mostly repeat a state or a switch: their text is made once.
      if (texts.Keys[out] != raw) {
        // Reuse assumes the rule gives the same result for the same column and stored text while
        // this buffer is in use.
        texts.Keys[out].assign(raw);
        texts.Owned[out] =
            FDisplay(col, QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))).toStdString();
      }
      texts.Cells[out] = texts.Owned[out];
    } else {
      texts.Cells[out] = raw;
    }
    ++out;
  }
}

}  // namespace vantrel
