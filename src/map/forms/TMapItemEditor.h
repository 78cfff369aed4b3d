#pragma once
// What the POI and geofence editors share: the account the edits are made for
// and running one edit off the user-interface thread while the editor waits.
#include <QDialog>
#include <QFutureWatcher>
#include <functional>

#include "map/MapItemStore.h"
#include "map/TrackingMap.h"

namespace vantrel {

class TMapItemEditor : public QDialog {
  Q_OBJECT
 public:
  TMapItemEditor(ITrackingMap &map, QWidget *parent);
  // The store for the signed-in account (settings of the running program).
  std::function<TMapItemStore()> Store;
  bool Busy() const { return FWatcher.isRunning(); }

 signals:
  // An edit ended; its outcome was shown when it failed.
  void EditDone(bool done);

 protected:
  // Runs edit on a worker; the editor's controls are disabled meanwhile and
  // finished(outcome) runs on this thread afterwards.
  void RunEdit(std::function<TEditOutcome(TMapItemStore &)> edit, std::function<void(const TEditOutcome &)> finished);
  ITrackingMap &FMap;

 private:
  QFutureWatcher<TEditOutcome> FWatcher;
  std::function<void(const TEditOutcome &)> FFinished;
};

}  // namespace vantrel
