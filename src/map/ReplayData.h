#pragma once
// What tracking replay plays: one source per vehicle of a search (its record
// grid, shared with the result tab so the grid lives as long as either), the
// path sent to the map as numbers, the tracking-grid row of one record, and
// the strips' numbering, which never moves once built.
#include <QJsonArray>
#include <QRgb>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "map/TrackingGrid.h"
#include "records/TResultGrid.h"
#include "records/TrackerModels.h"

namespace vantrel {

struct TTrackingReplyObject {
  QString id;  // tracker unit
  QString VehicleReg, TrType, Driver, SpeedLimit, Inputs, Image;
  QRgb Color = 0;
  TColumnDefs Defs;  // the record grid's layout
  std::shared_ptr<const TResultGrid> data;
  int RecordCount() const { return data ? data->DataRowCount() : 0; }
};

// The path of a source as the page takes it: [lat0, lng0, lat1, lng1, ...]
// (flat, so a million records stay two million numbers) and the speeds, one
// entry per record in grid order. A record whose coordinates are not
// numbers repeats the point before it (the first valid one at the start), so
// slider positions and path indices stay equal.
struct TReplayPath {
  QJsonArray points, speeds;
};
TReplayPath ReplayPath(const TTrackingReplyObject &source);

// The same path read a piece at a time, so a long one never holds the
// user-interface thread for long. It keeps the source's record grid alive.
class TReplayPathReader {
 public:
  explicit TReplayPathReader(const TTrackingReplyObject &source);
  // Appends up to maxPoints points (and their speeds); false once every
  // record has been read (nothing at all for a source without a valid point).
  bool Next(int maxPoints, TReplayPath &into);

 private:
  std::shared_ptr<const TResultGrid> FData;
  int FLat = 0, FLng = 0, FSpeed = 0;
  int FAt = 0, FCount = 0;
  std::optional<std::pair<double, double>> FLast;  // the point a bad record repeats
};

// Timer interval of the speed slider's position (3 slowest .. 0 fastest).
int ReplayIntervalMs(int speedPosition);
// Language key of the position's speed name (common_labels).
QString ReplaySpeedKey(int speedPosition);

// The tracking-grid cells of record position p (0-based) of a source, written
// over the row's previous cells (values the rules leave alone stay).
TTrackingCells ReplayRowCells(const TTrackingReplyObject &source, int position, const TTrackingCells &previous,
                              const TLangText &lang);

// The strips of one replay: number k (from 1) and page index k − 1 stay with
// the vehicle for the replay's life; deleting one leaves the others' numbers.
class TReplayStrips {
 public:
  int Add(const QString &unit);  // the new strip's number
  // The unit of strip k, removed; nothing when there is no such strip.
  std::optional<QString> Remove(int k);
  std::optional<QString> Unit(int k) const;
  int Count() const;
  void Clear() { FUnits.clear(); }

 private:
  std::vector<std::optional<QString>> FUnits;  // index k − 1; empty once deleted
};

}  // namespace vantrel
