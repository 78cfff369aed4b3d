#pragma once
// Live tracking without its window: the trackers checked, their batches, the
// polling worker, and the drawing of answers into the map window's tracking
// grid and page. The window shows the tracker tree and the four buttons and
// calls in here; the buttons' states follow the table below.
//
//   after                    Play Pause Stop Clear  polling  MapMode
//   start                     on   off   off   off   no       as it was
//   Play with trackers        off  on    on    on    yes      1
//   Play without trackers     (unchanged)                     (unchanged)
//   Pause                     on   off   on    on    no       1
//   Stop                      off  off   off   on    no       1
//   Clear                     on   off   off   off   no       0
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "map/LiveBatches.h"
#include "map/TLivePoller.h"
#include "map/TrackingMap.h"
#include "records/TrackerModels.h"

namespace vantrel {

struct TLiveButtons {
  bool Play = true, Pause = false, Stop = false, Clear = false;
  bool operator==(const TLiveButtons &) const = default;
};

class TLiveTracking : public QObject {
  Q_OBJECT
 public:
  TLiveTracking(ITrackingMap &map, TLangText lang, TLivePollerOptions options = {}, QObject *parent = nullptr);
  ~TLiveTracking() override;

  // A tracker checked in the tree (listed once, whatever the tree shows it under).
  void Check(const QString &trackerId);
  // A tracker unchecked: unlisted, its vehicle and grid row removed; when it
  // was the last one, Clear runs (true).
  bool Uncheck(const QString &trackerId);
  void Play();
  void Pause();
  void Stop();
  void Clear();

  // The texts answers are drawn with (after a language change).
  void SetLanguage(TLangText lang) {
    FLang = std::move(lang);
    FRowContext = 0;  // rows built with the old texts are built again
  }
  const TLiveButtons &Buttons() const { return FButtons; }
  bool Polling() const { return FPoller->Running(); }
  const TLiveBatches &Batches() const { return FBatches; }
  // Draws what the worker has brought so far (also done on its signal).
  void DrawResults();

 signals:
  void ButtonsChanged();
  // Stop or Clear dropped every tracker: the window unchecks its tree.
  void TrackersDropped();

 private:
  void SetButtons(TLiveButtons b);
  void StopPolling();
  // The number of the worker's row context for these geofences and the
  // current texts, handed to the worker anew when either changed.
  int RowContextFor(const std::vector<TGFObj> &geofences);

  ITrackingMap &FMap;
  TLangText FLang;
  TLiveBatches FBatches;
  std::unique_ptr<TLivePoller> FPoller;
  TLiveButtons FButtons;
  QTimer FDrawTimer;
  std::vector<TGFObj> FRowGeofences;  // those of the worker's row context
  int FRowContext = 0;                // its number; 0: none handed over yet
};

}  // namespace vantrel
