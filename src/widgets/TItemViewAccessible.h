#pragma once
// What a screen reader sees of the lists, grids and trees (TStringGrid,
// QTreeView, QListWidget). Their cells are exposed one by one; a cell with a
// check mark is a check box: its name is its own text or, when it has none
// (the grid's check column), the row's first other text; it says whether it is
// checked, and its action ("Toggle") ticks it as Space does.
//
// Children are numbered as the views number them in their focus events: a
// table has a title row and a row-title column (counted even when hidden), a
// tree its title row, a list neither.
class QAccessibleInterface;
class QObject;
class QString;

namespace vantrel {

// The interface of a view this covers, or nullptr for any other object.
QAccessibleInterface *ItemViewAccessible(const QString &className, QObject *object);

}  // namespace vantrel
