#include "map/TLiveTracking.h"

#include <QDateTime>
#include <algorithm>

#include "map/LiveDecoding.h"

namespace vantrel {

TLiveTracking::TLiveTracking(ITrackingMap &map, TLangText lang, TLivePollerOptions options, QObject *parent)
    : QObject(parent), FMap(map), FLang(std::move(lang)), FPoller(std::make_unique<TLivePoller>(options)) {
  // Answers come in over a round a few at a time; drawing them at most four
  // times a second gives the page and the grid a few large updates instead of
  // many small ones (each one redraws the map and the grid).
  FDrawTimer.setSingleShot(true);
  FDrawTimer.setInterval(250);
  connect(&FDrawTimer, &QTimer::timeout, this, &TLiveTracking::DrawResults);
  connect(FPoller.get(), &TLivePoller::ResultsReady, this, [this] {
    if (!FDrawTimer.isActive()) FDrawTimer.start();
  });
}

TLiveTracking::~TLiveTracking() { StopPolling(); }

void TLiveTracking::Check(const QString &trackerId) {
  if (FBatches.Add(trackerId) && Polling()) FPoller->SetBatches(FBatches.Batches());
}

bool TLiveTracking::Uncheck(const QString &trackerId) {
  if (!FBatches.Remove(trackerId)) return false;
  if (Polling()) FPoller->SetBatches(FBatches.Batches());
  const QString unit = TrackersDic.Value(trackerId).UnitID;
  FMap.PageCall(QStringLiteral("DeleteOneRealTime"), {unit});
  if (const int row = TrackingRowOfUnit(FMap, unit); row > 0) FMap.RemoveTrackingRow(row);
  if (!FBatches.Ids().isEmpty()) return false;
  Clear();
  return true;
}

void TLiveTracking::Play() {
  if (FBatches.Batches().empty()) return;  // nothing to track: nothing changes, MapMode included
  AppSettings.MapMode = 1;
  RowContextFor(FMap.CheckedGeofences());
  FPoller->SetBatches(FBatches.Batches());
  FPoller->Start();
  SetButtons({false, true, true, true});
}

void TLiveTracking::Pause() {
  StopPolling();
  SetButtons({true, false, true, true});
}

void TLiveTracking::Stop() {
  StopPolling();
  FBatches.Clear();
  emit TrackersDropped();
  SetButtons({false, false, false, true});
}

void TLiveTracking::Clear() {
  Stop();
  FMap.ResetTrackingGrid();
  FMap.ClearMap();
  AppSettings.MapMode = 0;
  SetButtons({true, false, false, false});
}

void TLiveTracking::StopPolling() {
  FPoller->Stop();  // answers still waiting are dropped with it
}

void TLiveTracking::SetButtons(TLiveButtons b) {
  FButtons = b;
  emit ButtonsChanged();
}

int TLiveTracking::RowContextFor(const std::vector<TGFObj> &geofences) {
  const auto same = [](const TGFObj &a, const TGFObj &b) { return a.id == b.id && a.name == b.name && a.data == b.data; };
  if (FRowContext == 0 || !std::equal(geofences.begin(), geofences.end(), FRowGeofences.begin(), FRowGeofences.end(), same)) {
    FRowGeofences = geofences;
    FRowContext = FPoller->SetRowContext({geofences, FLang});
  }
  return FRowContext;
}

void TLiveTracking::DrawResults() {
  std::vector<TLiveResult> results = FPoller->TakeResults();
  if (results.empty()) return;
  const int context = RowContextFor(FMap.CheckedGeofences());
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  QJsonArray vehicles;
  TTrackingRows rows(FMap.TrackingRowCount(), [this](int at) { return FMap.TrackingCell(4, at); });
  for (TLiveResult &r : results) {
    // A failed request leaves the vehicle as it was; an answer for a tracker
    // unchecked meanwhile is dropped.
    if (!r.answer || !FBatches.Ids().contains(r.id)) continue;
    // Built on the worker; again here only when the geofences ticked changed since.
    const TLiveRow row = r.row && r.rowContext == context ? std::move(*r.row)
                                                          : BuildLiveRow(*r.answer, FRowGeofences, now, FLang);
    const int written = FMap.WriteTrackingRow(rows.Find(row.unit), row.cells);
    rows.Written(written, row.unit);
    const bool follow = FMap.TrackingRowFollowed(written);
    vehicles.append(QJsonArray{row.unit, row.lat, row.lng, row.vehicle, row.icons.vehicle, row.icons.alarm, row.heading,
                               follow ? QStringLiteral("1") : QStringLiteral("0")});
  }
  // Every vehicle of this drawing in one page call.
  if (vehicles.isEmpty()) return;
  QJsonArray args;
  args.append(vehicles);  // one argument, the list ({vehicles} would copy the list instead)
  FMap.PageCall(QStringLiteral("get_realtimeTrackers"), args);
}

}  // namespace vantrel
