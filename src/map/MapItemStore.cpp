/*
 * Saves and deletes POIs and geofences in two places: the company database first, then the local
 * account database. A save validates its values before a connection is opened, then passes a
 * lambda to Guarded, which runs the account check, opens the company connection and turns
 * exceptions into an outcome. The company database hands out the id of a new item, and the local
 * row is keyed by it, so the remote statement has to come first. An exception from the remote
 * statement skips the local write.
 */
#include "map/MapItemStore.h"

#include <cmath>

#include "records/Geofences.h"
#include "storage/Schemas.h"
#include "storage/TConnection.h"
#include "sync/SyncDatabases.h"

namespace vantrel {

namespace {

constexpr int NameLimit = 100;  // the company tables' name columns
constexpr int DescLimit = 255;

bool Coordinate(const QString &text, double limit) {
  bool ok = false;
  const double v = text.toDouble(&ok);  // C locale: "25,3" is not a coordinate
  return ok && std::isfinite(v) && std::abs(v) <= limit;
}

// Trimming serves the test alone; the name is stored with its outer spaces, and they count towards
// the limit.
QString NameProblem(const QString &name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("The name is empty.");
  if (name.size() > NameLimit) return QStringLiteral("The name is longer than %1 characters.").arg(NameLimit);
  return {};
}

// The edit found a row of the same name but another id.
QString Duplicate(TConnection &db, const QString &sql, const QString &name, const QString &id) {
  // A new item has an empty id, so a row found under its name counts as a duplicate. An edited
  // item skips its own row and can keep its name.
  for (const QStringList &row : db.ReadAll(sql, {name}))
    if (row.value(0) != id) return QStringLiteral("\"%1\" exists already.").arg(name);
  return {};
}

}  // namespace

QString PoiValuesProblem(const TPoiValues &v) {
  if (QString why = NameProblem(v.name); !why.isEmpty()) return why;
  if (!Coordinate(v.lat, 90) || !Coordinate(v.lon, 180))
    return QStringLiteral("No position yet: click the map where the POI is.");
  bool ok = false;
  // Empty text does not convert, so a POI without a chosen picture is refused as well as numbers
  // outside 0..20.
  const int img = v.img.toInt(&ok);
  if (!ok || img < 0 || img >= PoiImageCount) return QStringLiteral("Choose one of the %1 pictures.").arg(PoiImageCount);
  if (v.desc.size() > DescLimit) return QStringLiteral("The description is longer than %1 characters.").arg(DescLimit);
  return {};
}

QString GeofenceValuesProblem(const TGeofenceValues &v) {
  if (QString why = NameProblem(v.name); !why.isEmpty()) return why;
  // Fewer than three points enclose no area.
  if (v.data.isEmpty() || ParseGeofencePoints(v.data).size() < 3) return QStringLiteral("Draw the geofence on the map first.");
  // The limit is exclusive: an outline of 4999 characters passes, one of 5000 does not.
  if (v.data.size() >= GeofenceDataLimit)
    return QStringLiteral("The geofence has too many points (its outline is %1 characters, fewer than %2 can be stored).")
        .arg(v.data.size())
        .arg(GeofenceDataLimit);
  return {};
}

// The open company connection of one edit, with the two account names its table names are built
// from. It lives until the edit's lambda has returned.
struct TMapItemStore::TCompany {
  std::unique_ptr<TConnection> db;
  QString cmpdbname, udbs;
  // Table names cannot be bound as parameters, so they are put into the SQL text, quoted and
  // qualified with the company's database.
  QString Table(const QString &name) const {
    return QStringLiteral("`%1`.`%2`").arg(Schemas::CompanyDatabase(cmpdbname), name);
  }
};

TMapItemStore::TMapItemStore(TRightsRequest rights, QString infoPath)
    : FRights(std::move(rights)), FInfoPath(std::move(infoPath)) {}

// Sets refusal when the check fails and returns null with it. Each edit comes through here, so the
// account is checked anew every time.
std::unique_ptr<TMapItemStore::TCompany> TMapItemStore::OpenCompany(QString &refusal) {
  TActiveUser user;
  const TAccountCheck check = CheckStoredAccount(FRights, user, QDateTime::currentDateTime());
  if (!check.Valid) {
    refusal = QStringLiteral("The account may not change the company's data (%1).").arg(check.Reason);
    return nullptr;
  }
  auto c = std::make_unique<TCompany>();
  c->cmpdbname = user.cmpdbname;
  c->udbs = user.DB;
  // Host and login come from the account, the port from the central service's settings.
  c->db = ConnectCompany({user.HostIP, user.HostUser, user.HostPass}, FRights.Central.Port, user.cmpdbname);
  return c;
}

void TMapItemStore::WriteLocal(const QString &sql, const TParams &params) {
  auto info = OpenWorkerSqlite(FInfoPath);
  // Held until the commit or rollback is through, so writers that take the same lock cannot come
  // between the statements.
  std::lock_guard guard(InfoWriteLock());
  // IMMEDIATE takes SQLite's write lock at the start instead of at the first write. It stands
  // outside the try because a failed BEGIN leaves nothing to roll back.
  info->InsertData(QStringLiteral("BEGIN IMMEDIATE"));
  try {
    info->InsertData(sql, params);
    info->InsertData(QStringLiteral("COMMIT"));
  } catch (...) {
    info->InsertData(QStringLiteral("ROLLBACK"));
    // Passed on so that Guarded reports the failure instead of a finished edit.
    throw;
  }
}

template <typename Edit>
TEditOutcome TMapItemStore::Guarded(Edit &&edit) {
  try {
    QString refusal;
    std::unique_ptr<TCompany> company = OpenCompany(refusal);
    if (!company) return {false, refusal, {}};
    return edit(*company);
  } catch (const std::exception &e) {
    return {false, QString::fromUtf8(e.what()), {}};
  }
}

TEditOutcome TMapItemStore::SavePoi(const TPoiValues &v) {
  if (QString why = PoiValuesProblem(v); !why.isEmpty()) return {false, why, {}};
  return Guarded([&](TCompany &c) -> TEditOutcome {
    const QString remote = c.Table(Schemas::RemotePoiTable(c.udbs));
    const QString local = Schemas::LocalPoiTable(c.udbs);
    if (QString why = Duplicate(*c.db, "SELECT poi_id FROM " + remote + " WHERE poi_name=?", v.name, v.id); !why.isEmpty())
      return {false, why, {}};
    QString id = v.id;
    if (id.isEmpty()) {
      c.db->InsertData("INSERT INTO " + remote + " (poi_name,poi_lat,poi_lon,poi_img,poi_desc) VALUES (?,?,?,?,?)",
                       {v.name, v.lat, v.lon, v.img, v.desc});
      // LAST_INSERT_ID belongs to the connection, so it must be read through the same one straight
      // after the insert; inserts by other clients do not affect it.
      id = c.db->ReadDataArray(QStringLiteral("SELECT LAST_INSERT_ID()"), 1).value(0);
      WriteLocal("INSERT INTO " + local + " (pid,name,lat,lon,img,\"desc\") VALUES (?,?,?,?,?,?)",
                 {id, v.name, v.lat, v.lon, v.img, v.desc});
    } else {
      // An UPDATE that matches no row raises no error, so a POI deleted elsewhere has to be looked
      // for before the update.
      if (c.db->ReadAll("SELECT poi_id FROM " + remote + " WHERE poi_id=?", {id}).empty())
        return {false, QStringLiteral("The POI no longer exists; synchronise to see the current list."), {}};
      c.db->InsertData("UPDATE " + remote + " SET poi_name=?,poi_lat=?,poi_lon=?,poi_img=?,poi_desc=? WHERE poi_id=?",
                       {v.name, v.lat, v.lon, v.img, v.desc, id});
      WriteLocal("UPDATE " + local + " SET name=?,lat=?,lon=?,img=?,\"desc\"=? WHERE pid=?",
                 {v.name, v.lat, v.lon, v.img, v.desc, id});
    }
    return {true, {}, id};
  });
}

TEditOutcome TMapItemStore::DeletePoi(const QString &id) {
  return Guarded([&](TCompany &c) -> TEditOutcome {
    // Deleting an id that is already gone matches no row and still counts as done, so a leftover
    // local row can be removed this way.
    c.db->InsertData("DELETE FROM " + c.Table(Schemas::RemotePoiTable(c.udbs)) + " WHERE poi_id=?", {id});
    WriteLocal("DELETE FROM " + Schemas::LocalPoiTable(c.udbs) + " WHERE pid=?", {id});
    return {true, {}, id};
  });
}

// Follows the same steps as SavePoi, but the table is called gf for every account instead of being
// named after udbs.
TEditOutcome TMapItemStore::SaveGeofence(const TGeofenceValues &v) {
  if (QString why = GeofenceValuesProblem(v); !why.isEmpty()) return {false, why, {}};
  return Guarded([&](TCompany &c) -> TEditOutcome {
    const QString remote = c.Table(QStringLiteral("gf"));
    if (QString why = Duplicate(*c.db, "SELECT gf_id FROM " + remote + " WHERE gf_name=?", v.name, v.id); !why.isEmpty())
      return {false, why, {}};
    QString id = v.id;
    if (id.isEmpty()) {
      c.db->InsertData("INSERT INTO " + remote + " (gf_name,gf_data,gf_trks) VALUES (?,?,'')", {v.name, v.data});
      id = c.db->ReadDataArray(QStringLiteral("SELECT LAST_INSERT_ID()"), 1).value(0);
      WriteLocal(QStringLiteral("INSERT INTO gf (gid,name,data) VALUES (?,?,?)"), {id, v.name, v.data});
    } else {
      if (c.db->ReadAll("SELECT gf_id FROM " + remote + " WHERE gf_id=?", {id}).empty())
        return {false, QStringLiteral("The geofence no longer exists; synchronise to see the current list."), {}};
      // The trackers a geofence is assigned to (gf_trks) stay as they are.
      c.db->InsertData("UPDATE " + remote + " SET gf_name=?,gf_data=? WHERE gf_id=?", {v.name, v.data, id});
      WriteLocal(QStringLiteral("UPDATE gf SET name=?,data=? WHERE gid=?"), {v.name, v.data, id});
    }
    return {true, {}, id};
  });
}

TEditOutcome TMapItemStore::DeleteGeofence(const QString &id) {
  return Guarded([&](TCompany &c) -> TEditOutcome {
    c.db->InsertData("DELETE FROM " + c.Table(QStringLiteral("gf")) + " WHERE gf_id=?", {id});
    WriteLocal(QStringLiteral("DELETE FROM gf WHERE gid=?"), {id});
    return {true, {}, id};
  });
}

}  // namespace vantrel
