/*
 * Presents the string grid, tree views and list widgets to assistive tools as tables, trees and
 * lists whose cells can be read, selected and ticked. ItemViewAccessible() makes a TViewAccessible
 * for a view, which creates cell and title objects on demand in child() and keeps their ids in
 * FChildren. Children are numbered row by row with the titles included, while the table interface
 * counts data rows and columns only; Logical() converts between the two. Cells and titles read the
 * view and model live, and pass ticks and selection back to them.
 */
#include "widgets/TItemViewAccessible.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QListWidget>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QTreeView>
#include <map>
#include <vector>

#include "widgets/TStringGrid.h"

namespace vantrel {

namespace {

// Chosen once for each view; it decides the role, how rows are counted and how many title rows and
// columns come before the data.
enum class TShape { Table, Tree, List };

class TViewAccessible;

// Item rectangles are relative to the viewport, but accessibility rectangles must be in screen
// coordinates.
QRect GlobalRect(const QAbstractItemView *view, QRect rect) {
  return rect.translated(view->viewport()->mapToGlobal(QPoint(0, 0)));
}

// One cell of the view: a check box when the model gives it a check mark.
class TCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
 public:
  // The row is passed in because a tree cell's index only knows its place under its own parent,
  // not its place among the shown rows.
  TCellAccessible(QAbstractItemView *view, const QModelIndex &index, int row) : FView(view), FIndex(index), FRow(row) {}

  const QPersistentModelIndex &Index() const { return FIndex; }

  // Assistive tools may hold a cell longer than its item or view lives. The pointer becomes null
  // when the view is destroyed and the persistent index becomes invalid when the item is removed,
  // so both are tested before use.
  bool isValid() const override { return FView && FIndex.isValid(); }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FView.data()); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }

  void *interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableCellInterface) return static_cast<QAccessibleTableCellInterface *>(this);
    if (t == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
  }

  QAccessible::Role role() const override {
    // Tested before the kind of view, so a checkable tree or list item is announced as a check
    // box.
    if (Checkable()) return QAccessible::CheckBox;
    return qobject_cast<QTreeView *>(FView.data()) ? QAccessible::TreeItem
           : qobject_cast<QListView *>(FView.data()) ? QAccessible::ListItem
                                                : QAccessible::Cell;
  }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    if (t == QAccessible::Description) return FIndex.data(Qt::ToolTipRole).toString();
    if (t != QAccessible::Name) return {};
    QString name = FIndex.data(Qt::AccessibleTextRole).toString();
    if (name.isEmpty()) name = FIndex.data(Qt::DisplayRole).toString();
    if (!name.isEmpty() || !Checkable()) return name;
    // A bare check mark (the grid's check column) is named after its row:
    // the first text to its right, else to its left.
    const QAbstractItemModel *model = FIndex.model();
    const int columns = model->columnCount(FIndex.parent());
    // With the check mark in column 0 and texts "", "Anna" and "Paris" in columns 1 to 3, the
    // first pass skips the empty text and returns "Anna". The second pass, to the left, is reached
    // only when nothing on the right has text.
    for (int step : {1, -1})
      for (int c = FIndex.column() + step; c >= 0 && c < columns; c += step) {
        const QString text = FIndex.sibling(FIndex.row(), c).data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) return text;
      }
    return {};
  }
  void setText(QAccessible::Text, const QString &) override {}

  QRect rect() const override { return isValid() ? GlobalRect(FView, FView->visualRect(FIndex)) : QRect(); }

  QAccessible::State state() const override {
    QAccessible::State s;
    if (!isValid()) {
      s.invalid = true;
      return s;
    }
    const Qt::ItemFlags flags = FIndex.flags();
    s.disabled = !(flags & Qt::ItemIsEnabled) || !FView->isEnabled();
    s.focusable = true;
    s.focused = FView->hasFocus() && FIndex == FView->currentIndex();
    s.active = s.focused;
    s.selectable = flags & Qt::ItemIsSelectable;
    s.selected = isSelected();
    s.invisible = !FView->isVisible();
    // An item scrolled out of the viewport is still reported as a child, but marked as off screen.
    s.offscreen = !FView->viewport()->rect().intersects(FView->visualRect(FIndex));
    if (Checkable()) {
      s.checkable = true;
      const auto check = static_cast<Qt::CheckState>(FIndex.data(Qt::CheckStateRole).toInt());
      s.checked = check == Qt::Checked;
      s.checkStateMixed = check == Qt::PartiallyChecked;
    }
    // Only the first column carries the open or closed state, so a row with several columns
    // reports it once.
    if (auto *tree = qobject_cast<QTreeView *>(FView.data()); tree && FIndex.column() == 0 && FIndex.model()->hasChildren(FIndex)) {
      s.expandable = true;
      s.expanded = tree->isExpanded(FIndex);
      s.collapsed = !s.expanded;
    }
    return s;
  }

  // QAccessibleTableCellInterface
  bool isSelected() const override {
    return isValid() && FView->selectionModel() && FView->selectionModel()->isSelected(FIndex);
  }
  // Defined further down, because it needs the complete TViewAccessible.
  QList<QAccessibleInterface *> columnHeaderCells() const override;
  QList<QAccessibleInterface *> rowHeaderCells() const override { return {}; }
  int columnIndex() const override { return FIndex.column(); }
  int rowIndex() const override { return FRow; }
  int columnExtent() const override { return 1; }
  int rowExtent() const override { return 1; }
  QAccessibleInterface *table() const override { return parent(); }

  // QAccessibleActionInterface: a check box ticks, any other cell is selected or unselected.
  QStringList actionNames() const override { return isValid() ? QStringList{toggleAction()} : QStringList(); }
  // Space is named only for check boxes; for other cells the toggle action changes the selection
  // and no key is promised.
  QStringList keyBindingsForAction(const QString &name) const override {
    if (name == toggleAction() && Checkable()) return {QStringLiteral("Space")};
    return {};
  }
  void doAction(const QString &name) override {
    if (name != toggleAction() || !isValid() || !FView->isEnabled()) return;
    if (Checkable())
      Tick();
    else if (FView->selectionModel())
      FView->selectionModel()->select(FIndex, isSelected() ? QItemSelectionModel::Deselect : QItemSelectionModel::Select);
  }

 private:
  bool Checkable() const {
    // Both parts are needed: the flag says the user may change the mark, and the valid data says
    // there is a mark to show.
    return isValid() && (FIndex.flags() & Qt::ItemIsUserCheckable) && FIndex.data(Qt::CheckStateRole).isValid();
  }

  // What Space on the cell does.
  void Tick() {
    // The grid's check column goes through the grid's own toggle, which takes a table row;
    // TableRow() translates the model row of the index into it.
    if (auto *grid = qobject_cast<TStringGrid *>(FView.data()); grid && FIndex.column() == TStringGridModel::CheckColumn) {
      grid->ToggleChecked(grid->Model()->TableRow(FIndex.row()));
      return;
    }
    const auto check = static_cast<Qt::CheckState>(FIndex.data(Qt::CheckStateRole).toInt());
    // Only a fully checked box is cleared; an unchecked or partly checked one becomes checked.
    FView->model()->setData(FIndex, check == Qt::Checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
  }

  QPointer<QAbstractItemView> FView;
  QPersistentModelIndex FIndex;
  int FRow;  // row as shown (a tree's rows count its expanded items)
};

// A title of a column (or of a table's rows, or the corner between them, section -1).
// The grid's check column title is the check box of every row.
class THeaderAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  THeaderAccessible(QAbstractItemView *view, Qt::Orientation orientation, int section)
      : FView(view), FOrientation(orientation), FSection(section) {}

  // Only the upper bound is tested, so the corner's section -1 passes. For a section of 0 or more,
  // a true result also means that the view has a model, because Sections() is 0 without one.
  bool isValid() const override { return FView && FSection < Sections(); }
  QObject *object() const override { return nullptr; }
  QWindow *window() const override { return FView ? FView->window()->windowHandle() : nullptr; }
  QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(FView.data()); }
  QAccessibleInterface *child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface *) const override { return -1; }
  QAccessibleInterface *childAt(int, int) const override { return nullptr; }
  void *interface_cast(QAccessible::InterfaceType t) override {
    return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
  }

  QAccessible::Role role() const override {
    if (TitleCheck()) return QAccessible::CheckBox;
    return FOrientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
  }
  QString text(QAccessible::Text t) const override {
    // Section -1 is stopped here, as the corner has no header data to ask for.
    if (t != QAccessible::Name || !isValid() || FSection < 0) return {};
    const QString title = FView->model()->headerData(FSection, FOrientation, Qt::DisplayRole).toString();
    // The fallback name is used only if the model gives the check column no title of its own.
    if (title.isEmpty() && TitleCheck()) return QObject::tr("All rows");
    return title;
  }
  void setText(QAccessible::Text, const QString &) override {}
  QRect rect() const override {
    const QHeaderView *header = Header();
    if (!header || FSection < 0 || header->isHidden()) return {};
    const int at = header->sectionViewportPosition(FSection), size = header->sectionSize(FSection);
    // The section's position runs along the header and follows scrolling, while the other
    // dimension is the header's full thickness.
    const QRect r = FOrientation == Qt::Horizontal ? QRect(at, 0, size, header->height()) : QRect(0, at, header->width(), size);
    return r.translated(header->viewport()->mapToGlobal(QPoint(0, 0)));
  }
  QAccessible::State state() const override {
    QAccessible::State s;
    const QHeaderView *header = Header();
    // The order matters: the null test protects the calls after it, and the section test keeps the
    // corner's -1 from isSectionHidden().
    s.invisible = !header || header->isHidden() || FSection < 0 || header->isSectionHidden(FSection);
    if (TitleCheck()) {
      s.checkable = true;
      s.checked = static_cast<TStringGrid *>(FView.data())->TitleChecked();
    }
    return s;
  }

  QStringList actionNames() const override { return TitleCheck() ? QStringList{toggleAction()} : QStringList(); }
  QStringList keyBindingsForAction(const QString &) const override { return {}; }
  void doAction(const QString &name) override {
    // TitleCheck() succeeds only for a TStringGrid, which is what makes the static cast below it
    // valid; state() relies on the same test.
    if (name == toggleAction() && TitleCheck() && FView->isEnabled())
      static_cast<TStringGrid *>(FView.data())->ToggleTitleChecked();
  }

 private:
  int Sections() const {
    const QAbstractItemModel *model = FView ? FView->model() : nullptr;
    if (!model) return 0;
    return FOrientation == Qt::Horizontal ? model->columnCount(FView->rootIndex()) : model->rowCount(FView->rootIndex());
  }
  QHeaderView *Header() const {
    // A list has no header, so the result is null there and callers must test it. A tree returns
    // its single header whatever the orientation.
    if (auto *table = qobject_cast<QTableView *>(FView.data()))
      return FOrientation == Qt::Horizontal ? table->horizontalHeader() : table->verticalHeader();
    if (auto *tree = qobject_cast<QTreeView *>(FView.data())) return tree->header();
    return nullptr;
  }
  bool TitleCheck() const {
    auto *grid = qobject_cast<TStringGrid *>(FView.data());
    return grid && FOrientation == Qt::Horizontal && FSection == TStringGridModel::CheckColumn && grid->Model()->CheckBoxes();
  }

  QPointer<QAbstractItemView> FView;
  Qt::Orientation FOrientation;
  int FSection;
};

class TViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  TViewAccessible(QAbstractItemView *view, TShape shape)
      : QAccessibleWidget(view, shape == TShape::Table  ? QAccessible::Table
                                : shape == TShape::Tree ? QAccessible::Tree
                                                        : QAccessible::List),
        FShape(shape) {}
  // The children are registered with Qt under their ids and would outlive this object if they were
  // not deleted here.
  ~TViewAccessible() override { Forget(); }

  void *interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  int childCount() const override {
    if (!View()->model()) return 0;
    // Titles count as children. Three rows of four columns give (3 + 1) * (4 + 1) = 20 children in
    // a table and (3 + 1) * 4 = 16 in a tree.
    return (rowCount() + LeadRows()) * (columnCount() + LeadCols());
  }

  QAccessibleInterface *child(int logical) const override {
    if (logical < 0 || logical >= childCount()) return nullptr;
    const int width = columnCount() + LeadCols();
    // Undoes Logical(). In a table with four data columns the width is 5: child 7 is row 7 / 5 - 1
    // = 0 and column 7 % 5 - 1 = 1, child 5 is the title of row 0, and child 0 gives -1 for both,
    // the corner.
    const int row = logical / width - LeadRows(), col = logical % width - LeadCols();
    const QModelIndex index = row >= 0 && col >= 0 ? IndexAt(row, col) : QModelIndex();
    if (auto found = FChildren.find(logical); found != FChildren.end()) {
      // A cell stays while it shows the same item (a tree's rows move when items open).
      auto *cached = QAccessible::accessibleInterface(found->second);
      auto *cell = dynamic_cast<TCellAccessible *>(cached);
      // Titles are reused without comparison, since they hold a section number rather than an
      // item. A cell showing another item is deleted and made again below, so callers should not
      // keep its pointer across changes of the view.
      if (cached && (!cell || cell->Index() == index)) return cached;
      QAccessible::deleteAccessibleInterface(found->second);
      FChildren.erase(found);
    }
    QAccessibleInterface *made;
    if (row < 0)
      made = new THeaderAccessible(View(), Qt::Horizontal, col);
    else if (col < 0)
      made = new THeaderAccessible(View(), Qt::Vertical, row);
    else
      made = new TCellAccessible(View(), index, row);
    // Registration gives Qt the ownership; only the id is kept, and looking it up yields null once
    // the interface has been deleted.
    FChildren[logical] = QAccessible::registerAccessibleInterface(made);
    return made;
  }

  int indexOfChild(const QAccessibleInterface *child) const override {
    for (const auto &[logical, id] : FChildren)
      if (QAccessible::accessibleInterface(id) == child) return logical;
    // A cell that is no longer in the cache can still be placed from its own row and column.
    if (const auto *cell = dynamic_cast<const TCellAccessible *>(child); cell && cell->isValid())
      return Logical(cell->rowIndex(), cell->columnIndex());
    return -1;
  }

  QAccessibleInterface *childAt(int x, int y) const override {
    // indexAt() expects viewport coordinates. A point over no item gives null, and titles are not
    // looked up here.
    const QPoint local = View()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = View()->indexAt(local);
    if (!index.isValid()) return nullptr;
    const int row = RowOf(index);
    return row < 0 ? nullptr : child(Logical(row, index.column()));
  }

  // QAccessibleTableInterface: rows and columns of the data, titles apart.
  QAccessibleInterface *caption() const override { return nullptr; }
  QAccessibleInterface *summary() const override { return nullptr; }
  QAccessibleInterface *cellAt(int row, int column) const override {
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount()) return nullptr;
    // Data positions skip the titles: in a table with four columns, cell (0, 0) is child 6.
    return child(Logical(row, column));
  }
  QString columnDescription(int column) const override {
    return View()->model() ? View()->model()->headerData(column, Qt::Horizontal).toString() : QString();
  }
  QString rowDescription(int) const override { return {}; }
  int columnCount() const override {
    return View()->model() ? View()->model()->columnCount(View()->rootIndex()) : 0;
  }
  int rowCount() const override {
    const QAbstractItemModel *model = View()->model();
    if (!model) return 0;
    if (FShape != TShape::Tree) return model->rowCount(View()->rootIndex());
    return static_cast<int>(TreeRows().size());
  }
  int selectedCellCount() const override { return static_cast<int>(Selected().size()); }
  QList<QAccessibleInterface *> selectedCells() const override {
    QList<QAccessibleInterface *> cells;
    for (const QModelIndex &index : Selected())
      if (const int row = RowOf(index); row >= 0) cells << child(Logical(row, index.column()));
    return cells;
  }
  int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
  int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
  QList<int> selectedColumns() const override {
    QList<int> columns;
    if (auto *s = View()->selectionModel())
      for (const QModelIndex &index : s->selectedColumns()) columns << index.column();
    return columns;
  }
  QList<int> selectedRows() const override {
    QList<int> rows;
    if (auto *s = View()->selectionModel())
      for (const QModelIndex &index : s->selectedRows())
        if (const int row = RowOf(index); row >= 0) rows << row;
    return rows;
  }
  bool isColumnSelected(int column) const override {
    auto *s = View()->selectionModel();
    return s && s->isColumnSelected(column, View()->rootIndex());
  }
  bool isRowSelected(int row) const override {
    auto *s = View()->selectionModel();
    const QModelIndex index = IndexAt(row, 0);
    // The shown row is turned into the item's parent and its row under that parent. In a tree
    // whose first item is open, its second child is shown row 2 but has row 1 under its parent.
    return s && index.isValid() && s->isRowSelected(index.row(), index.parent());
  }
  bool selectRow(int row) override { return Select(IndexAt(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows); }
  bool unselectRow(int row) override { return Select(IndexAt(row, 0), QItemSelectionModel::Deselect | QItemSelectionModel::Rows); }
  // The column is reached through its cell in row 0, so a view without rows returns false.
  bool selectColumn(int column) override {
    return Select(IndexAt(0, column), QItemSelectionModel::Select | QItemSelectionModel::Columns);
  }
  bool unselectColumn(int column) override {
    return Select(IndexAt(0, column), QItemSelectionModel::Deselect | QItemSelectionModel::Columns);
  }
  // Child numbers depend on the column count: the first cell of row 1 in a table is child 11 with
  // four columns but 13 with five. Cached children are therefore dropped when the model changes.
  void modelChange(QAccessibleTableModelChangeEvent *) override { Forget(); }

 private:
  QAbstractItemView *View() const { return static_cast<QAbstractItemView *>(widget()); }
  // A table counts a title row and a row-title column, a tree its title row (shown or not).
  int LeadRows() const { return FShape == TShape::List ? 0 : 1; }
  int LeadCols() const { return FShape == TShape::Table ? 1 : 0; }
  // Uses the same width as child(); a change to the numbering must be made in both places.
  int Logical(int row, int col) const { return (row + LeadRows()) * (columnCount() + LeadCols()) + col + LeadCols(); }

  // Walks the items whose parents are open, from top to bottom, including those scrolled out of
  // sight. The list is built anew on each call, so it follows opening and closing without any
  // stored state, at the cost of a full walk. The view must have a model.
  std::vector<QModelIndex> TreeRows() const {
    std::vector<QModelIndex> rows;
    auto *tree = static_cast<QTreeView *>(View());
    for (QModelIndex i = tree->model()->index(0, 0, tree->rootIndex()); i.isValid(); i = tree->indexBelow(i))
      rows.push_back(i);
    return rows;
  }
  QModelIndex IndexAt(int row, int col) const {
    const QAbstractItemModel *model = View()->model();
    if (!model || row < 0) return {};
    if (FShape != TShape::Tree) return model->index(row, col, View()->rootIndex());
    const std::vector<QModelIndex> rows = TreeRows();
    return row < static_cast<int>(rows.size()) ? rows[row].siblingAtColumn(col) : QModelIndex();
  }
  int RowOf(const QModelIndex &index) const {
    if (!index.isValid()) return -1;
    if (FShape != TShape::Tree) return index.row();
    // TreeRows() holds first-column indexes, so a cell of another column is matched through its
    // row's first cell.
    const QModelIndex first = index.siblingAtColumn(0);
    const std::vector<QModelIndex> rows = TreeRows();
    for (size_t r = 0; r < rows.size(); ++r)
      if (rows[r] == first) return static_cast<int>(r);
    return -1;
  }
  QModelIndexList Selected() const {
    auto *s = View()->selectionModel();
    return s ? s->selectedIndexes() : QModelIndexList();
  }
  bool Select(const QModelIndex &index, QItemSelectionModel::SelectionFlags how) {
    auto *s = View()->selectionModel();
    if (!s || !index.isValid() || View()->selectionMode() == QAbstractItemView::NoSelection) return false;
    // Selecting through the selection model does not apply the view's selection mode by itself.
    // Clearing first makes the new choice replace the old one where only one is allowed;
    // deselecting needs no such step.
    if (View()->selectionMode() == QAbstractItemView::SingleSelection && (how & QItemSelectionModel::Select))
      how |= QItemSelectionModel::Clear;
    s->select(index, how);
    return true;
  }
  // After this, earlier pointers to the children are dangling; child() makes new ones when asked.
  void Forget() const {
    for (const auto &[logical, id] : FChildren) QAccessible::deleteAccessibleInterface(id);
    FChildren.clear();
  }

  TShape FShape;
  // Keyed by child number. Mutable because child() is const but fills and corrects the cache.
  mutable std::map<int, QAccessible::Id> FChildren;
};

QList<QAccessibleInterface *> TCellAccessible::columnHeaderCells() const {
  auto *view = dynamic_cast<TViewAccessible *>(parent());
  if (!view || qobject_cast<QListView *>(FView.data())) return {};
  // The title row is the first row of children (after the corner, in a table).
  return {view->child(FIndex.column() + (qobject_cast<QTableView *>(FView.data()) ? 1 : 0))};
}

}  // namespace

// Qt asks its factories with the object's own class name and then those of its base classes, so a
// subclass of QTreeView arrives here as "QTreeView" unless it was matched earlier. Null leaves the
// object to other handling.
QAccessibleInterface *ItemViewAccessible(const QString &className, QObject *object) {
  // The name comes from the meta-object because it includes the namespace, which a plain
  // "TStringGrid" would not match.
  if (className == QLatin1String(TStringGrid::staticMetaObject.className()))
    return new TViewAccessible(static_cast<TStringGrid *>(object), TShape::Table);
  if (className == QLatin1String("QTreeView")) return new TViewAccessible(static_cast<QTreeView *>(object), TShape::Tree);
  if (className == QLatin1String("QListWidget"))
    return new TViewAccessible(static_cast<QListWidget *>(object), TShape::List);
  return nullptr;
}

}  // namespace vantrel
