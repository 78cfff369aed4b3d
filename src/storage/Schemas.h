#pragma once
// Names of every remote and local database object, and the exact statements
// that create the local tables. Names built from account data pass
// ValidIdentifier: only letters, digits and "_" may reach SQL text or a path.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vantrel {

// A name taken from account data that cannot be used as a database, table or file name.
class EInvalidName : public std::runtime_error {
 public:
  explicit EInvalidName(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Returns value unchanged when it is a non-empty run of ASCII letters, digits
// and "_"; throws EInvalidName otherwise.
QString ValidIdentifier(const QString &value, const char *what = "name");
bool IsValidIdentifier(const QString &value);

namespace Schemas {

// --- configuration database "config" -----------------------------------------
inline const QString ConfigFileName = QStringLiteral("config");
inline const QString CreateSettingsTbl = QStringLiteral(
    "Create Table IF NOT EXISTS settings_tbl (id INTEGER PRIMARY KEY ASC,value,key ,UNIQUE(value)ON CONFLICT REPLACE) ; ");
inline const QString CreateLoginTbl = QStringLiteral(
    "Create Table IF NOT EXISTS Login_tbl (id INTEGER PRIMARY KEY ASC,username ,password,company,main,priv,db,active INTEGER, "
    "UNIQUE(username)ON CONFLICT REPLACE) ; ");
inline const QString CreateDatafolderTbl = QStringLiteral(
    "Create Table IF NOT EXISTS datafolder_tbl (id INTEGER PRIMARY KEY ASC,path,Active INTEGER,UNIQUE(path)ON CONFLICT REPLACE) ; ");

// --- account information database "info" -------------------------------------
inline const QString InfoFileName = QStringLiteral("info");
inline const QString CreateHttphost = QStringLiteral(
    "Create Table IF NOT EXISTS httphost (id INTEGER PRIMARY KEY ASC,hid,ip,port,cmdport,UNIQUE(hid)ON CONFLICT REPLACE)");
inline const QString CreateUsrs = QStringLiteral(
    "Create Table IF NOT EXISTS usrs (id INTEGER PRIMARY KEY ASC,uid,username,email,main,priv,expiry,active,db,"
    "UNIQUE(username)ON CONFLICT REPLACE)");
// Places are kept by their service id: same-named places at different positions
// are normal. Tables of earlier versions kept one row per name (PlaceTables.h).
inline const QString CreateGf = QStringLiteral(
    "Create Table IF NOT EXISTS gf (id INTEGER PRIMARY KEY ASC,gid,name TEXT,data TEXT,UNIQUE(gid)ON CONFLICT REPLACE)");
inline const QString CreateTrks = QStringLiteral(
    "Create Table IF NOT EXISTS trks (id INTEGER PRIMARY KEY ASC,tid,users,collections,vehicle,driver,owner,model,simno,simsr,"
    "unit,ttype,img,db,dbhost,httphost,mileageinit,mileage,mileagereset,speedlimit,mileagelimit,trkexpiry,regexpiry,inputs,"
    "UNIQUE(unit)ON CONFLICT REPLACE)");
// The shorter layout created when an account folder is opened; the first
// synchronisation drops it and creates CreateTrks.
inline const QString CreateTrksShort = QStringLiteral(
    "Create Table IF NOT EXISTS trks (id INTEGER PRIMARY KEY ASC,tid,user,vehicle,driver,owner,model,simno,unit,ttype,img,db,"
    "dbhost,mileage,speedlimit,mileagelimit,trkexpiry,regexpiry,inputs,UNIQUE(unit)ON CONFLICT REPLACE)");
inline const QString CreateUpdatetrks = QStringLiteral(
    "Create Table IF NOT EXISTS updatetrks (id INTEGER PRIMARY KEY ASC,unit,lastupdate,UNIQUE(unit)ON CONFLICT REPLACE)");
// "coll_" + udbs and "pois_" + udbs (the suffix is validated).
QString CreateColl(const QString &udbs);
QString CreatePois(const QString &udbs);

// --- per-tracker record database ------------------------------------------------
inline const QString CreateGpsTrack = QStringLiteral("Create Table IF NOT EXISTS gps_Track (id INTEGER PRIMARY KEY ASC ") +
                                      QStringLiteral(",gm_id,gm_time,gm_lat,gm_lng ,gm_speed ,gm_ori ,gm_mileage,gm_data,gm_lasttime)");
// The index of the track query's time bound and order: the same expression the
// query uses, so a span reads only its own records.
inline const QString CreateGpsTrackTimeIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS gps_Track_time ON gps_Track (CAST(gm_time AS DECIMAL))");
inline const QString CreateGmIndex =
    QStringLiteral("CREATE INDEX IF NOT EXISTS `gm_index` ON `gps_Track` (id,gm_id,gm_time);");

// --- columns written into the local tables, in the order values are bound -------
inline const QStringList HttphostColumns = {"hid", "ip", "port", "cmdport"};
inline const QStringList UsrsColumns = {"uid", "username", "email", "main", "priv", "expiry", "active", "db"};
inline const QStringList CollColumns = {"collid", "collname", "colldesc"};
inline const QStringList PoisColumns = {"pid", "img", "lat", "lon", "name", "desc"};
inline const QStringList GfColumns = {"gid", "name", "data"};
inline const QStringList TrksColumns = {"tid",        "users",       "collections", "vehicle",    "driver",   "owner",
                                        "model",      "simno",       "simsr",       "unit",       "ttype",    "img",
                                        "db",         "dbhost",      "httphost",    "mileageinit", "mileage", "mileagereset",
                                        "speedlimit", "mileagelimit", "trkexpiry",  "regexpiry",  "inputs"};
inline const QStringList UpdatetrksColumns = {"unit", "lastupdate"};
inline const QStringList GpsTrackColumns = {"gm_id",  "gm_time",    "gm_lat",  "gm_lng",     "gm_speed",
                                            "gm_ori", "gm_mileage", "gm_data", "gm_lasttime"};

// --- names built from account data ---------------------------------------------
QString CompanyDatabase(const QString &cmpdbname);     // "cmp_" + cmpdbname
QString RemoteCollTable(const QString &udbs);          // "coll_" + udbs
QString RemotePoiTable(const QString &udbs);           // "poi_" + udbs
QString LocalCollTable(const QString &udbs);           // "coll_" + udbs
QString LocalPoiTable(const QString &udbs);            // "pois_" + udbs
QString TrackerDatabase(const QString &tdbs);          // "trk_" + tdbs
QString TrackerTable(const QString &tdbs);             // "gps_" + tdbs
// Account folder inside a data folder: folder + "/" + db.
QString AccountFolder(const QString &dataFolder, const QString &db);
QString InfoDatabasePath(const QString &accountFolder);                     // accountFolder + "/info"
QString RecordDatabasePath(const QString &accountFolder, const QString &tdbs);  // accountFolder + "/" + tdbs

}  // namespace Schemas
}  // namespace vantrel
