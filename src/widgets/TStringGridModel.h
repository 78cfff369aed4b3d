#pragma once
// Item model over a core TTextTable: one model row per visible table row, no
// copies of the cells. Column 0 can show automatic row numbers, column 1 check
// marks (the table's own), and two hooks change what a cell shows and its font
// colour without touching the stored text.
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>
#include <functional>
#include <memory>

#include "storage/TTextTable.h"

namespace vantrel {

class TStringGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  // Arguments: column, table row, stored text. Returns the text to show.
  using TDisplayTextHook = std::function<QString(int col, int row, const QString &raw)>;
  // Arguments: column, table row, stored text, shown text. An invalid colour keeps the default.
  using TFontColorHook = std::function<QColor(int col, int row, const QString &raw, const QString &shown)>;

  static constexpr int NumberColumn = 0;
  static constexpr int CheckColumn = 1;

  explicit TStringGridModel(QObject *parent = nullptr);

  TTextTable &Table() { return *FTable; }
  const TTextTable &Table() const { return *FTable; }
  const std::shared_ptr<TTextTable> &SharedTable() const { return FTable; }
  void SetTable(std::shared_ptr<TTextTable> table);

  // Appends a row and announces it (bulk fills go to Table() and end with Refresh()).
  int AppendRow(const QStringList &cells);
  // Call after changing the table directly (rows, cells, filter, order).
  void Refresh();
  // Repaints the cells without re-counting rows (cell texts or hooks changed).
  void RepaintCells();

  void SetColumnTitles(const QStringList &titles);
  void SetColumnTitle(int col, const QString &title);
  QString ColumnTitle(int col) const { return FTitles.value(col); }

  void SetCheckBoxes(bool on);
  bool CheckBoxes() const { return FCheckBoxes; }
  bool TitleChecked() const { return FTitleChecked; }
  void SetTitleChecked(bool checked);
  // Sets a row's mark and the title state (checked exactly when every row is).
  void SetRowChecked(int row, bool checked);
  void SetAllChecked(bool checked);
  void UpdateTitleCheck();

  // Row numbers in column 0: first table row shows start, the next start + 1, ...
  void SetNumbering(bool on, int start = 1);
  bool Numbering() const { return FNumbering; }
  int NumberStart() const { return FNumberStart; }

  void SetFixedColumn(bool on);  // column 0 drawn like the title row
  bool FixedColumn() const { return FFixedColumn; }
  void SetBanding(bool on, const QColor &band = QColor());
  void SetCellAlignment(Qt::Alignment alignment);

  void SetDisplayTextHook(TDisplayTextHook hook);
  void SetFontColorHook(TFontColorHook hook);
  const TDisplayTextHook &DisplayTextHook() const { return FDisplayText; }

  int TableRow(int modelRow) const { return FTable->VisibleRow(modelRow); }
  // Model row of a table row, or -1 when it is filtered out.
  int ModelRow(int tableRow) const;
  QString RawText(int col, int tableRow) const;
  QString ShownText(int col, int tableRow) const;

  int rowCount(const QModelIndex &parent = {}) const override;
  int columnCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;
  bool setData(const QModelIndex &index, const QVariant &value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex &index) const override;

 signals:
  // A row's mark changed through the view (click or key) or SetRowChecked.
  void RowCheckChanged(int row, bool checked);
  void TitleCheckChanged(bool checked);

 private:
  std::shared_ptr<TTextTable> FTable;
  QStringList FTitles;
  bool FCheckBoxes = false;
  bool FTitleChecked = false;
  bool FNumbering = false;
  int FNumberStart = 1;
  bool FFixedColumn = false;
  bool FBanding = true;
  QColor FBand;
  Qt::Alignment FAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  TDisplayTextHook FDisplayText;
  TFontColorHook FFontColor;
};

}  // namespace vantrel
