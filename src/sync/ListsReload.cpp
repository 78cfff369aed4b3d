/*
 * Rebuilds the shared dictionaries from the account's local tables. Each selected block fills a
 * hash of its own and hands it over with Assign only after its last row was read. If a read
 * throws, that dictionary and those of the later blocks are left alone, while the earlier ones
 * already hold their new rows.
 */
#include "sync/ListsReload.h"

#include "storage/Schemas.h"

namespace vantrel {

namespace {
bool Selects(TModules module, TModules which) { return module == TModules::mAll || module == which; }
}  // namespace

void ReloadLists(TConnection &info, TModules module, const QString &udbs) {
  if (Selects(module, TModules::mTrackers)) {
    QHash<QString, TTrackerObj> trackers;
    auto q = info.SetupQuery(QStringLiteral("SELECT * FROM trks order by vehicle"));
    q->Open();
    for (; !q->Eof(); q->Next()) {
      auto f = [&q](const char *name) { return q->FieldByName(QString::fromLatin1(name)); };
      // The columns are fetched by name, so their order in trks is free, but the order of this
      // list must match TTrackerObj.
      TTrackerObj t{f("tid"),        f("unit"),       f("driver"),      f("vehicle"),    f("owner"),     f("model"),
                    f("users"),      f("collections"), f("ttype"),      f("simno"),      f("simsr"),     f("img"),
                    f("db"),         f("dbhost"),     f("httphost"),    f("mileageinit"), f("mileage"),  f("mileagereset"),
                    f("speedlimit"), f("mileagelimit"), f("trkexpiry"), f("regexpiry"),  f("inputs")};
      // The hash does not keep the query's vehicle order; SyncListRows sorts for itself. Should an
      // id repeat, the later row replaces the earlier.
      trackers.insert(t.id, t);
    }
    TrackersDic.Assign(std::move(trackers));
  }
  if (Selects(module, TModules::mGeoFences)) {
    QHash<QString, TGFObj> gf;
    for (const QStringList &r : info.ReadAll(QStringLiteral("SELECT gid,name,data FROM gf")))
      gf.insert(r[0], {r[0], r[1], r[2]});
    GeoFencesDic.Assign(std::move(gf));
  }
  if (Selects(module, TModules::mPois)) {
    QHash<QString, TPOIObj> pois;
    // The only use of udbs; for modules that skip this block its value does not matter.
    for (const QStringList &r :
         info.ReadAll("SELECT pid,name,lat,lon,img,desc FROM " + Schemas::LocalPoiTable(udbs)))
      pois.insert(r[0], {r[0], r[1], r[2], r[3], r[4], r[5]});
    PoisDic.Assign(std::move(pois));
  }
  if (Selects(module, TModules::mHosts)) {
    QHash<QString, THostObj> hosts;
    // Runs before the select, which would fail if the httphost table did not exist.
    info.InsertData(Schemas::CreateHttphost);
    for (const QStringList &r : info.ReadAll(QStringLiteral("SELECT hid,ip,port FROM httphost")))
      hosts.insert(r[0], {r[0], r[1], r[2]});
    HostsDic.Assign(std::move(hosts));
  }
  if (Selects(module, TModules::mLastUpdate)) {
    QHash<QString, QString> last;
    for (const QStringList &r : info.ReadAll(QStringLiteral("SELECT unit,lastupdate FROM updatetrks")))
      last.insert(r[0], r[1]);
    LastUpdatesDic.Assign(std::move(last));
  }
}

}  // namespace vantrel
