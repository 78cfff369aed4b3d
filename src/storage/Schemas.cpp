/*
 * Builds table names, database names and paths by joining fixed prefixes or separators to account
 * data. Names cannot be bound as SQL parameters, so the account part passes ValidIdentifier before
 * it is joined, and a bad one throws before a statement or path exists.
 */
#include "storage/Schemas.h"

namespace vantrel {

bool IsValidIdentifier(const QString &value) {
  if (value.isEmpty() || value.size() > 64) return false;
  for (const QChar c : value) {
    // Explicit ranges are used because QChar's own letter test would also accept letters outside
    // ASCII, such as "é". Refusing "/" and "." also keeps a name from leaving its folder.
    const ushort u = c.unicode();
    const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    if (!ok) return false;
  }
  return true;
}

// The second argument only words the message, and the quoted value is cut to 80 characters to keep
// that message short.
QString ValidIdentifier(const QString &value, const char *what) {
  if (!IsValidIdentifier(value))
    throw EInvalidName(QStringLiteral("Invalid %1 \"%2\": only letters, digits and \"_\" are allowed.")
                           .arg(QString::fromLatin1(what), value.left(80)));
  return value;
}

namespace Schemas {

// Uniqueness is by collname: inserting a second collection of the same name replaces the first
// row, even when its collid differs.
QString CreateColl(const QString &udbs) {
  return QStringLiteral("Create Table IF NOT EXISTS coll_") + ValidIdentifier(udbs, "user database") +
         QStringLiteral(" (id INTEGER PRIMARY KEY ASC,collid,collname,colldesc,UNIQUE(collname)ON CONFLICT REPLACE)");
}

QString CreatePois(const QString &udbs) {
  return QStringLiteral("Create Table IF NOT EXISTS pois_") + ValidIdentifier(udbs, "user database") +
         QStringLiteral(" (id INTEGER PRIMARY KEY ASC,pid, img, lat, lon, name,desc,UNIQUE(pid)ON CONFLICT REPLACE)");
}

QString CompanyDatabase(const QString &cmpdbname) { return "cmp_" + ValidIdentifier(cmpdbname, "company database"); }
QString RemoteCollTable(const QString &udbs) { return "coll_" + ValidIdentifier(udbs, "user database"); }
// The prefix differs from the local one: for "ab" the remote table is "poi_ab" and the local one
// "pois_ab". Collections use "coll_" on both sides.
QString RemotePoiTable(const QString &udbs) { return "poi_" + ValidIdentifier(udbs, "user database"); }
QString LocalCollTable(const QString &udbs) { return "coll_" + ValidIdentifier(udbs, "user database"); }
QString LocalPoiTable(const QString &udbs) { return "pois_" + ValidIdentifier(udbs, "user database"); }
QString TrackerDatabase(const QString &tdbs) { return "trk_" + ValidIdentifier(tdbs, "tracker database"); }
QString TrackerTable(const QString &tdbs) { return "gps_" + ValidIdentifier(tdbs, "tracker database"); }

QString AccountFolder(const QString &dataFolder, const QString &db) {
  // Works on a copy so that trailing slashes can be dropped: "/data//" with db "ab" gives
  // "/data/ab".
  QString folder = dataFolder;
  while (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
  return folder + "/" + ValidIdentifier(db, "account database");
}

QString InfoDatabasePath(const QString &accountFolder) { return accountFolder + "/" + InfoFileName; }

// The folder is joined as given, without trimming slashes, which suits the form AccountFolder
// returns.
QString RecordDatabasePath(const QString &accountFolder, const QString &tdbs) {
  return accountFolder + "/" + ValidIdentifier(tdbs, "tracker database");
}

}  // namespace Schemas
}  // namespace vantrel
