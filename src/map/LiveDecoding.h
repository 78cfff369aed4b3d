#pragma once
// What one answer of a live-data host means: the tracking grid's cells, the
// vehicle and alarm icons, and the checks an answer must pass before it is
// drawn. Shared by the live tracking window and the command line.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "map/TrackingGrid.h"
#include "records/TrackerModels.h"
#include "storage/SharedModel.h"

namespace vantrel {

// gm_data decoded by tracker type: cells 11..25, 28, 30, 31 and the power-cut flag.
struct TLiveStatus {
  TTrackingCells cells;
  bool powerCut = false;
};
TLiveStatus DecodeLiveStatus(const QString &ttype, const QString &data, const QString &inputs, double lat, double lng,
                             const TLangText &lang);

// The facts the icon choice reads.
struct TIconFacts {
  bool stale = false, signalOff = false, input1On = false, powerCut = false, input2On = false, input2Off = false,
       insideGeofence = false;
  double speed = 0;
  std::optional<double> limit;  // none: the tracker's speed limit is not a number
};
struct TLiveIcons {
  QString vehicle;  // "icon_" + image + state suffix
  QString alarm;    // badge file name or "none"
};
TLiveIcons ChooseLiveIcons(const QString &img, const TIconFacts &facts);

// One live answer that passed the checks: the host's members and the tracker's
// members added before drawing, with the numbers every drawing needs.
struct TLiveAnswer {
  QJsonObject json;
  qint64 time = 0;  // gm_time, seconds since 1970 UTC
  double lat = 0, lng = 0;
};
// Refuses (with the reason) a body that is not a JSON object or whose gm_time,
// gm_lat or gm_lng is not a finite number.
std::optional<TLiveAnswer> ParseLiveAnswer(const QByteArray &body, QString *why = nullptr);
// The members of the tracker that go with its answers ("id", "tunit", ...).
void AddTrackerMembers(QJsonObject &answer, const TTrackerObj &tracker);

// A drawn answer: the grid row's cells 2..31, the icons and the numbers the map needs.
struct TLiveRow {
  TTrackingCells cells;
  TLiveIcons icons;
  QString unit, vehicle;
  double lat = 0, lng = 0, heading = 0;
};
// geofences: the checked geofences of the map window's list, in row order.
// nowUtc decides staleness (more than 24 whole hours since the record).
TLiveRow BuildLiveRow(const TLiveAnswer &answer, const std::vector<TGFObj> &geofences, qint64 nowUtc,
                      const TLangText &lang);

}  // namespace vantrel
