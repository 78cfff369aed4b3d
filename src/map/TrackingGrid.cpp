/*
 * Chooses the tracking-grid row a unit's values go into and supplies the column titles.
 * TTrackingRows reads the unit cells once and answers later lookups from its own two containers.
 * After writing a row the caller has to report it through Written, or the next new unit would be
 * given the same empty row.
 */
#include "map/TrackingGrid.h"

#include "map/TrackingMap.h"

namespace vantrel {

TTrackingCells TrackingGridTitles(const TLangText &lang) {
  TTrackingCells t;
  t[2] = lang(u"trackers_labels", u"driver");
  t[3] = lang(u"trackers_labels", u"vehicle");
  t[4] = lang(u"trackers_labels", u"unitid");
  static const char16_t *const keys[] = {u"time",    u"lat",     u"lng",     u"address", u"speed",     u"direction",
                                         u"signal",  u"State",   u"power",   u"input1",  u"input2",    u"input3",
                                         u"input4",  u"input5",  u"output1", u"output2", u"output3",   u"output4",
                                         u"output5", u"ad1",     u"ad2",     u"area",    u"mileage",   u"timeinterval",
                                         u"overspeed", u"gpsqsignal", u"gsmqsignal"};
  // The 27 keys fill columns 5 to 31, the last of the array, so another key needs a wider grid.
  for (size_t i = 0; i < std::size(keys); ++i) t[5 + i] = lang(u"gprs_labels", keys[i]);
  return t;
}

int TrackingRowIndex(int dataRows, const std::function<QString(int row)> &unitOf, const QString &unit) {
  return TTrackingRows(dataRows, unitOf).Find(unit);
}

TTrackingRows::TTrackingRows(int dataRows, const std::function<QString(int row)> &unitOf) {
  FRows.reserve(dataRows);
  for (int r = 1; r <= dataRows; ++r) {
    const QString u = unitOf(r);
    if (u.isEmpty()) FEmpty.insert(r);
    else if (!FRows.contains(u)) FRows.insert(u, r);
  }
}

int TTrackingRows::Find(const QString &unit) const {
  // With units A, none, B in rows 1 to 3, B gives 3 and a new C gives 2.
  if (const auto it = FRows.constFind(unit); it != FRows.cend()) return *it;
  return FEmpty.empty() ? -1 : *FEmpty.begin();
}

void TTrackingRows::Written(int row, const QString &unit) {
  if (unit.isEmpty()) return void(FEmpty.insert(row));
  FEmpty.erase(row);
  if (!FRows.contains(unit)) FRows.insert(unit, row);
}

int TrackingRowOfUnit(const ITrackingMap &map, const QString &unit) {
  // Unlike Find, an unknown unit never falls back to an empty row.
  for (int r = 1; r <= map.TrackingRowCount(); ++r)
    if (map.TrackingCell(4, r) == unit) return r;
  return -1;
}

}  // namespace vantrel
