#pragma once
// Reloading the shared dictionaries from the account information database,
// and the hand-offs to the windows whose lists depend on them. Workers and
// editors ask for a reload with get_Lists from any thread; the reload runs on
// the notifier's thread (the main thread) and then tells the windows through
// signals they connect when they are built.
#include <QObject>
#include <QString>

#include "storage/SharedModel.h"

namespace vantrel {

class TConnection;

class TListsNotifier : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Queues draw_Lists(module) to this object's thread; callable from any thread.
  void get_Lists(TModules module);

  // The reload over the main thread's InfoConnection, the listed data folders
  // and AppSettings.ActiveUser.
  bool draw_Lists(TModules module);
  // The reload over any information database. Does nothing (false) without a
  // data folder or an active account id. Otherwise replaces, each in one
  // step, the dictionaries the module selects (mUsers: none) and emits the
  // matching list signals. A row lacking a column ends the reload there with
  // EDatabaseError.
  bool draw_Lists(TModules module, TConnection *info, bool haveDataFolders);

 signals:
  // A reload starts: the synchronisation window marks its list as not yet drawn.
  void ReloadBegins(int module);
  // GeoFencesDic was reloaded: the geofence lists of the search and map windows.
  void GeofenceListsChanged();
  // PoisDic was reloaded: the POI list of the map window.
  void PoiListChanged();
  // TrackersDic was reloaded: the search window's tracker-type list, then the
  // synchronisation window's tracker list (which marks itself drawn), then
  // the live tracking window's tracker list, connected in that order.
  void TrackerListsChanged();
  // The last data folder was removed: every list that depends on the account
  // database is emptied (synchronisation, geofence, POI and users lists).
  void AccountListsEmptied();
  // The account's users or collections were rewritten, or the active account
  // or its data folders changed: the search window's users list follows.
  void UsersListsChanged();
  // A queued reload failed; nothing is shown to the user.
  void ReloadFailed(const QString &message);
};

// The process-wide notifier; it lives on the main thread (the application
// object's thread when one exists at its first use).
TListsNotifier &ListsNotifier();

}  // namespace vantrel
