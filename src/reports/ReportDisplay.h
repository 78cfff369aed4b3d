#pragma once
// How report cells are shown: the raw stored values turned into the texts the
// grids display (times, on/off words, code words, durations, type and report
// names). Cells keep their raw values; these only give the shown text.
#include <QString>
#include <vector>

#include "records/TrackerModels.h"

namespace vantrel {

// A cell of a historical record grid (data rows; empty cells stay empty).
QString HistoricalDisplayText(const TColumnDefs &defs, int col, const QString &raw, int timeZone,
                              const TLangText &lang);
// The columns whose text HistoricalDisplayText may change (every other cell shows as stored).
std::vector<int> HistoricalDisplayColumns(const TColumnDefs &defs);
// A cell of an on/off main grid: start and end times, duration.
QString OnOffDisplayText(int col, const QString &raw, int timeZone);
// A cell of an info grid; typeCode is the grid's row 5 value (the tracker-type code).
QString InfoDisplayText(int row, int col, const QString &raw, const QString &typeCode, const TLangText &lang);

}  // namespace vantrel
