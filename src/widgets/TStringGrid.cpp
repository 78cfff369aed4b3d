/*
 * Shows a text table in a table view, with optional check boxes, row numbers, filtering and
 * sorting. Two row numberings meet here: the view and its indexes count model rows, while the
 * public methods and signals use table rows. TableRow() and ModelRow() of the model translate
 * between them, and ModelRow() is negative for a row that is not shown. Larger changes go straight
 * to the table and need Refresh() afterwards, whereas single cells are announced with dataChanged.
 * Clicks on a check box pass through the delegate or the header to the Toggle methods, which
 * change the state first and then emit.
 */
#include "widgets/TStringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <set>

#include "widgets/Named.h"
#include "widgets/TAccessibility.h"
#include "widgets/TGridHeader.h"

namespace vantrel {

namespace {

// Draws the check column's box centred and turns a click anywhere in that
// cell into one toggle through the grid (so the grid can tell clicks apart
// from programmatic changes).
class TGridDelegate : public QStyledItemDelegate {
 public:
  explicit TGridDelegate(TStringGrid *grid) : QStyledItemDelegate(grid), FGrid(grid) {}

  // Cells without a check state are painted the usual way. For the others the style draws the item
  // without text or indicator, which keeps background and selection, and the box is then drawn on
  // top, centred: a 16 wide box in a 40 wide cell starts 12 from the left.
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const QVariant check = index.data(Qt::CheckStateRole);
    if (!check.isValid()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Without this the style would draw a second box at its own place.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    const QWidget *w = opt.widget;
    QStyle *style = w ? w->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
    QStyleOptionViewItem box = option;
    // Keeps just the enabled flag of the item's state, so selection and hover do not alter the
    // box. A state other than Checked is drawn as off.
    box.state = (option.state & QStyle::State_Enabled) | (check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    const int iw = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
    const int ih = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, w);
    box.rect = QRect(option.rect.x() + (option.rect.width() - iw) / 2, option.rect.y() + (option.rect.height() - ih) / 2, iw, ih);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
  }

  // In a right-to-left window a text without right-to-left letters (a time,
  // a duration, a number, a Latin name) is laid out as written, left to right:
  // in a right-to-left line "6 H 2 M 0 S" would read "H 2 M 0 S 6". It stays
  // aligned where the window aligns it.
  void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->direction != Qt::RightToLeft || option->text.isRightToLeft()) return;
    // The alignment is resolved while the direction is still right to left, so a leading alignment
    // becomes an absolute right. AlignAbsolute then stops it from being mirrored again, and the
    // text stays on the right after the direction changes.
    option->displayAlignment = QStyle::visualAlignment(Qt::RightToLeft, option->displayAlignment) | Qt::AlignAbsolute;
    option->direction = Qt::LeftToRight;
  }

  // Handles check cells alone; others go to the base class. Returning true marks the event as
  // used, while a release with another button or outside the cell returns false and toggles
  // nothing.
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override {
    if (!index.data(Qt::CheckStateRole).isValid())
      return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *grid = static_cast<const TStringGrid *>(FGrid);
    if (event->type() == QEvent::MouseButtonRelease) {
      const auto *me = static_cast<QMouseEvent *>(event);
      if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint())) return false;
      FGrid->ToggleChecked(grid->Model()->TableRow(index.row()));
      return true;
    }
    if (event->type() == QEvent::MouseButtonDblClick) return true;  // no second toggle
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
      FGrid->ToggleChecked(grid->Model()->TableRow(index.row()));
      return true;
    }
    return false;
  }

 private:
  TStringGrid *FGrid;
};

}  // namespace

TStringGrid::TStringGrid(QWidget *parent) : QTableView(parent), FModel(new TStringGridModel(this)) {
  InstallAccessibility();
  FHeader = new TGridHeader(this);
  setHorizontalHeader(FHeader);
  setModel(FModel);
  setItemDelegate(new TGridDelegate(this));
  // No editor opens in a cell, but the view still offers events to the delegate's editorEvent,
  // which the check column relies on.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setWordWrap(false);
  setCornerButtonEnabled(false);
  // Tab and Shift+Tab leave the grid for the next control (no keyboard trap); Ctrl+Tab moves between cells.
  setTabKeyNavigation(false);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setAlternatingRowColors(false);  // the model bands rows itself
  // Uniform row heights keep a million rows cheap to lay out.
  QHeaderView *rows = verticalHeader();
  rows->setVisible(false);
  rows->setSectionResizeMode(QHeaderView::Fixed);
  rows->setMinimumSectionSize(8);
  rows->setDefaultSectionSize(fontMetrics().height() + 8);
  FHeader->setMinimumHeight(fontMetrics().height() + 10);
  FHeader->setDefaultSectionSize(100);

  // The toggle comes first, so receivers of CellClicked already see the new state. Row -1 stands
  // for the title row.
  connect(FHeader, &TGridHeader::CheckBoxClicked, this, [this] {
    ToggleTitleChecked();
    emit CellClicked(TStringGridModel::CheckColumn, -1);
  });
  // The click is reported even when no sort follows. Number and check columns are left unsorted
  // while those features are on. A second click on an ascending column makes it descending;
  // another click, or another column, starts at ascending.
  connect(FHeader, &TGridHeader::TitleClicked, this, [this](int col) {
    emit CellClicked(col, -1);
    if (!FSortOnClick) return;
    if (col == TStringGridModel::NumberColumn && FModel->Numbering()) return;
    if (col == TStringGridModel::CheckColumn && FModel->CheckBoxes()) return;
    SortByColumn(col, col == FSortColumn && FSortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
  connect(this, &QTableView::clicked, this, [this](const QModelIndex &index) {
    emit CellClicked(index.column(), FModel->TableRow(index.row()));
  });
  connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
    emit CellDoubleClicked(index.column(), FModel->TableRow(index.row()));
  });
  connect(FModel, &TStringGridModel::TitleCheckChanged, FHeader, [this] { FHeader->viewport()->update(); });
}

void TStringGrid::SetTable(std::shared_ptr<TTextTable> table) {
  FModel->SetTable(std::move(table));
  // Forgets the sorted column, so the next click on any title starts with ascending order.
  FSortColumn = -1;
  FHeader->setSortIndicatorShown(false);
}

void TStringGrid::Refresh() { FModel->Refresh(); }

// Refresh() has to run before ShowAllColumns(), which goes by the model's column count.
void TStringGrid::Reset(int colCount, const QStringList &titles) {
  Table().Clear();
  Table().SetColCount(colCount);
  FModel->SetColumnTitles(titles);
  FSortColumn = -1;
  FHeader->setSortIndicatorShown(false);
  Refresh();
  ShowAllColumns();
}

int TStringGrid::AddRow(const QStringList &cells) { return FModel->AppendRow(cells); }

// Takes a table row. A row that is not shown is still written, but there is no index to announce.
// Nothing here filters or sorts again, so the row keeps its place.
void TStringGrid::SetCell(int col, int row, const QString &text) {
  Table().SetCell(col, row, text);
  const int m = FModel->ModelRow(row);
  if (m >= 0) {
    const QModelIndex i = FModel->index(m, col);
    emit FModel->dataChanged(i, i);
  }
}

void TStringGrid::RepaintRow(int row) {
  const int m = FModel->ModelRow(row);
  // With no columns the last index would be column -1, hence the check.
  if (m >= 0 && ColCount() > 0) emit FModel->dataChanged(FModel->index(m, 0), FModel->index(m, ColCount() - 1));
}

// The path for user clicks: it flips the state and emits CheckClicked with the new value. Code
// that sets a state through the model directly does not cause this signal. Rows out of range are
// ignored.
void TStringGrid::ToggleChecked(int row) {
  if (!FModel->CheckBoxes() || row < 0 || row >= RowCount()) return;
  const bool checked = !Table().Checked(row);
  FModel->SetRowChecked(row, checked);
  emit CheckClicked(row, checked);
}

void TStringGrid::ToggleTitleChecked() {
  if (!FModel->CheckBoxes()) return;
  const bool checked = !FModel->TitleChecked();
  FModel->SetAllChecked(checked);
  emit TitleCheckClicked(checked);
}

void TStringGrid::SetTitleRowVisible(bool on) { FHeader->setVisible(on); }

void TStringGrid::SetRowSelect(bool on) {
  setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void TStringGrid::ShowAllColumns() {
  for (int c = 0; c < FModel->columnCount(); ++c) setColumnHidden(c, false);
}

void TStringGrid::SetFilter(const TRowFilter &filter) {
  Table().SetFilter(filter);
  Refresh();
}

void TStringGrid::ClearFilter() {
  if (!Table().IsFiltered()) return;
  Table().ClearFilter();
  Refresh();
}

// Sorts by number if every filled cell compared parses as one, otherwise as text. The cells "9",
// "10" and an empty one sort numerically, while a single "n/a" switches the column to text, where
// "10" comes before "9". The last FFixedLast rows are left out of this test, and the count is
// passed on to the table's sort.
void TStringGrid::SortByColumn(int col, Qt::SortOrder order) {
  if (col < 0 || col >= ColCount()) return;
  // Needs its matching restore below, so an early return between the two would leave the wait
  // cursor on.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool numeric = true, any = false;
  const TTextTable &t = Table();
  for (int r = 0; r < t.RowCount() - FFixedLast && numeric; ++r) {
    const std::string_view cell = t.CellBytes(col, r);
    if (cell.empty()) continue;
    double v;
    numeric = ParseNumber(cell, v);
    any = true;
  }
  // The second condition makes a column with no filled cells sort as text.
  Table().SortByColumn(col, order == Qt::AscendingOrder, numeric && any, FFixedLast);
  FSortColumn = col;
  FSortOrder = order;
  Refresh();
  FHeader->setSortIndicatorShown(true);
  FHeader->setSortIndicator(col, order);
  QApplication::restoreOverrideCursor();
  emit Sorted(col, order);
}

int TStringGrid::CurrentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? FModel->TableRow(i.row()) : -1;
}

// Does nothing for a row that is not shown, so the earlier selection stays.
void TStringGrid::SelectRow(int row) {
  const int m = FModel->ModelRow(row);
  if (m < 0) return;
  selectRow(m);
  scrollTo(FModel->index(m, 0));
}

// Builds tab-separated lines over the rows and columns that hold a selected cell, with blanks
// where the combination is not selected. Picking a in row 0, column 0 and b in row 1, column 2
// gives "a", tab, newline, tab, "b", newline. The sets keep rows in shown order and columns in
// model order.
QString TStringGrid::SelectionText() const {
  const QModelIndexList selected = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
  if (selected.isEmpty()) return {};
  std::set<int> rows, cols;
  std::set<std::pair<int, int>> cells;
  for (const QModelIndex &i : selected) {
    // The selection model also lists cells in hidden columns, for example when whole rows are
    // selected.
    if (isColumnHidden(i.column())) continue;
    rows.insert(i.row());
    cols.insert(i.column());
    cells.emplace(i.row(), i.column());
  }
  QString out;
  for (int r : rows) {
    QStringList line;
    const int tableRow = FModel->TableRow(r);
    for (int c : cols) line << (cells.count({r, c}) ? FModel->ShownText(c, tableRow) : QString());
    out += line.join('\t');
    out += '\n';
  }
  return out;
}

void TStringGrid::CopySelection() const {
  const QString text = SelectionText();
  // An empty selection leaves the clipboard as it is.
  if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void TStringGrid::keyPressEvent(QKeyEvent *event) {
  // Caught before the base class, which would copy just the current cell.
  if (event->matches(QKeySequence::Copy)) {
    CopySelection();
    event->accept();
    return;
  }
  // Enter on the number pad carries the keypad flag, which would fail the test for no modifiers
  // below.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) && modifiers.testFlag(Qt::ControlModifier)) {
    // Shift with Tab usually arrives as Backtab, so both forms count as moving back.
    const bool back = event->key() == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
    const QModelIndex next = moveCursor(back ? MovePrevious : MoveNext, Qt::NoModifier);
    if (next.isValid()) setCurrentIndex(next);
    event->accept();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier &&
      currentIndex().isValid())
    emit RowActivated(CurrentRow());  // and on, so a dialog's default button still sees it
  QTableView::keyPressEvent(event);
}

// Takes the widest of the title, the first sampleRows rows and the rows in view, at most 200 of
// those, so the cost does not grow with the table. The title gets 12 extra beyond the padding. The
// result is capped at 600, except for the check and number columns, which return earlier.
int TStringGrid::WidthFor(int col, int sampleRows) const {
  const QFontMetrics fm(font());
  const int pad = 14;
  if (col == TStringGridModel::CheckColumn && FModel->CheckBoxes())
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this) + pad;
  QFont bold = FHeader->font();
  int width = QFontMetrics(bold).horizontalAdvance(FModel->ColumnTitle(col)) + pad + 12;
  const int n = Table().VisibleCount();
  auto measure = [&](int modelRow) {
    const int row = FModel->TableRow(modelRow);
    width = std::max(width, fm.horizontalAdvance(FModel->ShownText(col, row)) + pad);
  };
  if (col == TStringGridModel::NumberColumn && FModel->Numbering()) {
    if (n > 0) measure(n - 1);  // the widest number is the last
    return width;
  }
  for (int i = 0; i < std::min(n, sampleRows); ++i) measure(i);
  // Plus the rows in view, wherever the view is scrolled to.
  const int first = std::max(0, rowAt(0)), last = rowAt(viewport()->height());
  for (int i = first; i < n && (last < 0 || i <= last) && i < first + 200; ++i) measure(i);
  return std::min(width, 600);
}

void TStringGrid::AutoSizeColumn(int col, int sampleRows) {
  if (col < 0 || col >= ColCount() || isColumnHidden(col)) return;
  setColumnWidth(col, WidthFor(col, sampleRows));
}

void TStringGrid::AutoSizeColumns(int sampleRows) {
  for (int c = 0; c < ColCount(); ++c) AutoSizeColumn(c, sampleRows);
}

// Preset for a list to tick rows in. The parent owns the grid, so the caller deletes it only if it
// passed no parent.
TStringGrid *TStringGrid::CheckList(const QString &name, const QString &accessible, QWidget *parent) {
  auto *g = Named(new TStringGrid(parent), name, accessible);
  g->SetCheckBoxes(true);
  g->SetNumbering(true);
  g->SetFixedColumn(true);
  g->SetBanding(true);
  return g;
}

}  // namespace vantrel
