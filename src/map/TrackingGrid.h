#pragma once
// The map window's tracking grid as live tracking and replay write it: 32
// columns (0 row number, 1 follow check box, 2..31 texts), one row per unit.
#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <set>

#include "records/TrackerModels.h"

namespace vantrel {

inline constexpr int TrackingGridColumns = 32;
using TTrackingCells = std::array<QString, TrackingGridColumns>;

// Titles of the tracking grid (language texts; columns 0 and 1 empty).
TTrackingCells TrackingGridTitles(const TLangText &lang);

// The data row (1-based; row 0 holds the titles) a unit's values go into: the
// row of that unit, else the first row whose unit is still empty, else none
// (-1: append a row). unitOf(row) reads a data row's unit cell (column 4).
int TrackingRowIndex(int dataRows, const std::function<QString(int row)> &unitOf, const QString &unit);

// The same rule for many units in a row (a live round writes hundreds): the
// grid's units read once, then each lookup in constant time.
class TTrackingRows {
 public:
  TTrackingRows(int dataRows, const std::function<QString(int row)> &unitOf);
  // As TrackingRowIndex over the rows as they are now.
  int Find(const QString &unit) const;
  // The unit's values were written into row (one Find gave, or one appended).
  void Written(int row, const QString &unit);

 private:
  QHash<QString, int> FRows;  // the first row of each unit
  std::set<int> FEmpty;       // rows without a unit
};

}  // namespace vantrel
