#pragma once
// What live tracking, replay and the POI and geofence editors need of the map
// window: the one way into the map page and its fields, the tracking grid's
// rows and the checked geofences. The map window implements it; tests use a
// recording stand-in.
#include <QJsonArray>
#include <QString>
#include <functional>
#include <vector>

#include "map/ReplayData.h"
#include "map/TrackingGrid.h"
#include "storage/SharedModel.h"

namespace vantrel {

class ITrackingMap {
 public:
  virtual ~ITrackingMap() = default;
  // A page function with its arguments (text enters the page as text only).
  virtual void PageCall(const QString &function, const QJsonArray &args) = 0;
  // The last value of a page field ("poilat", "poilng", ...; empty when none).
  virtual QString PageValue(const QString &field) const = 0;
  // A source's replay path drawn in the colour "#RRGGBB"; the page gives it
  // the next replay index. The map window reads and sends a long path in
  // parts, so the user-interface thread never waits long.
  virtual void SendReplayPath(TReplayPathReader reader, const QString &colour) {
    TReplayPath path;
    while (reader.Next(1 << 20, path)) {
    }
    PageCall(QStringLiteral("addTrackingReplayArray"), {path.points, path.speeds, colour, true});
  }
  // Calls a page function that fills a field, then answers with the field's
  // new value (empty when the page does not answer in time).
  virtual void AskPageValue(const QString &function, const QString &field,
                            std::function<void(const QString &value)> answer) = 0;
  // Tracking grid: data rows 1..TrackingRowCount(); row 0 holds the titles.
  virtual int TrackingRowCount() const = 0;
  virtual QString TrackingCell(int col, int row) const = 0;
  // Writes columns 2..31 of a data row (-1 appends one) and returns the row.
  virtual int WriteTrackingRow(int row, const TTrackingCells &cells) = 0;
  // The row's follow check box (column 1).
  virtual bool TrackingRowFollowed(int row) const = 0;
  virtual void RemoveTrackingRow(int row) = 0;
  // Back to the empty grid (GridReset).
  virtual void ResetTrackingGrid() = 0;
  // The map window's Clear action (every drawing and vehicle off the page),
  // then the geofences ticked in its list drawn again.
  virtual void ClearMap() = 0;
  // The geofences checked in the map window's list, in list order.
  virtual std::vector<TGFObj> CheckedGeofences() const = 0;
};

// The data row showing a unit (column 4), or -1.
int TrackingRowOfUnit(const ITrackingMap &map, const QString &unit);

}  // namespace vantrel
