#include "storage/TListsLoader.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <vector>

#include "storage/Schemas.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"

namespace vantrel {

namespace {

// Walks every row of a "SELECT *" and hands the named columns, in the order
// given, to onRow. Column positions are looked up on the first row, so an
// empty table needs none of them.
template <typename OnRow>
void ForEachRow(TConnection &db, const QString &sql, const QStringList &columns, OnRow onRow) {
  auto q = db.SetupQuery(sql);
  q->Open();
  std::vector<int> at;
  QStringList values;
  for (; !q->Eof(); q->Next()) {
    if (at.empty()) {
      for (const QString &c : columns) {
        const int i = q->FieldIndex(c);
        if (i < 0) throw EDatabaseError(QStringLiteral("Field '%1' not found [%2]").arg(c, sql));
        at.push_back(i);
      }
    }
    values.clear();
    for (int i : at) values << q->Field(i);
    onRow(values);
  }
}

// Each dictionary is filled aside and swapped in whole: a download or live
// thread reading it during a reload sees the old or the new content, never an
// empty or half-filled one.
void ReloadTrackers(TConnection &info) {
  static const QStringList columns = {"tid",      "unit",        "driver",     "vehicle",     "owner",   "model",
                                      "users",    "collections", "ttype",      "simno",       "simsr",   "img",
                                      "db",       "dbhost",      "httphost",   "mileageinit", "mileage", "mileagereset",
                                      "speedlimit", "mileagelimit", "trkexpiry", "regexpiry", "inputs"};
  QHash<QString, TTrackerObj> trackers;
  ForEachRow(info, QStringLiteral("SELECT * FROM trks order by vehicle"), columns, [&](const QStringList &v) {
    const TTrackerObj t{v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],  v[9],  v[10], v[11],
                        v[12], v[13], v[14], v[15], v[16], v[17], v[18], v[19], v[20], v[21], v[22]};
    trackers.insert(t.id, t);  // a later row with the same id wins
  });
  TrackersDic.Assign(std::move(trackers));
}

void ReloadGeofences(TConnection &info) {
  QHash<QString, TGFObj> geofences;
  ForEachRow(info, QStringLiteral("SELECT * FROM gf"), {"gid", "name", "data"},
             [&](const QStringList &v) { geofences.insert(v[0], TGFObj{v[0], v[1], v[2]}); });
  GeoFencesDic.Assign(std::move(geofences));
}

void ReloadPois(TConnection &info) {
  QHash<QString, TPOIObj> pois;
  ForEachRow(info, QStringLiteral("SELECT * FROM ") + Schemas::LocalPoiTable(AppSettings.ActiveUser.DB),
             {"pid", "name", "lat", "lon", "img", "desc"},
             [&](const QStringList &v) { pois.insert(v[0], TPOIObj{v[0], v[1], v[2], v[3], v[4], v[5]}); });
  PoisDic.Assign(std::move(pois));
}

void ReloadHosts(TConnection &info) {
  QHash<QString, THostObj> hosts;
  ForEachRow(info, QStringLiteral("SELECT * FROM httphost"), {"hid", "ip", "port"},
             [&](const QStringList &v) { hosts.insert(v[0], THostObj{v[0], v[1], v[2]}); });
  HostsDic.Assign(std::move(hosts));
}

void ReloadLastUpdates(TConnection &info) {
  QHash<QString, QString> last;
  ForEachRow(info, QStringLiteral("SELECT * FROM updatetrks"), {"unit", "lastupdate"},
             [&](const QStringList &v) { last.insert(v[0], v[1]); });
  LastUpdatesDic.Assign(std::move(last));
}

}  // namespace

void TListsNotifier::get_Lists(TModules module) {
  QPointer<TListsNotifier> self(this);
  QMetaObject::invokeMethod(
      this,
      [self, module] {
        if (!self) return;
        // Errors end the reload where they happen and are not shown.
        try {
          self->draw_Lists(module);
        } catch (const std::exception &e) {
          emit self->ReloadFailed(QString::fromUtf8(e.what()));
        }
      },
      Qt::QueuedConnection);
}

bool TListsNotifier::draw_Lists(TModules module) {
  const bool haveFolders = ConfigDatabase && !ConfigDatabase->Folders().empty();
  return draw_Lists(module, InfoConnection.get(), haveFolders);
}

bool TListsNotifier::draw_Lists(TModules module, TConnection *info, bool haveDataFolders) {
  emit ReloadBegins(static_cast<int>(module));
  if (!haveDataFolders || AppSettings.ActiveUser.id.isEmpty()) return false;
  if (!info) throw EDatabaseError(QStringLiteral("The account information database is not open."));
  const bool all = module == TModules::mAll;
  if (all || module == TModules::mTrackers) ReloadTrackers(*info);
  if (all || module == TModules::mGeoFences) ReloadGeofences(*info);
  if (all || module == TModules::mPois) ReloadPois(*info);
  if (all || module == TModules::mHosts) ReloadHosts(*info);
  if (all || module == TModules::mLastUpdate) ReloadLastUpdates(*info);
  if (all || module == TModules::mGeoFences) emit GeofenceListsChanged();
  if (all || module == TModules::mPois) emit PoiListChanged();
  if (all || module == TModules::mTrackers) emit TrackerListsChanged();
  return true;
}

TListsNotifier &ListsNotifier() {
  static TListsNotifier notifier;
  // Queued reloads must run on the main thread even when a worker asks first.
  static const bool onMainThread = [] {
    if (QCoreApplication *app = QCoreApplication::instance()) notifier.moveToThread(app->thread());
    return true;
  }();
  (void)onMainThread;
  return notifier;
}

}  // namespace vantrel
