/*
 * Writes the SQLite files that record and report tests read, and sets up the program's global
 * state as if an owner had signed in. SignInOwner and OpenOwnerInfo fill the globals AppSettings
 * and InfoConnection, and SignOutOwner clears them so that the next test does not inherit them.
 */
#include "support/RecordFiles.h"

#include <QDir>

#include "storage/Schemas.h"
#include "storage/TConnection.h"

namespace vantrel::test {

void WriteRecords(const QString &path, const std::vector<TStoredRecord> &records) {
  const auto db = TConnection::Sqlite(path);
  db->Connect(true);
  db->InsertData(Schemas::CreateGpsTrack);
  // One transaction around all the inserts; otherwise SQLite would commit each row by itself,
  // which is slow for long tracks.
  db->InsertData(QStringLiteral("BEGIN"));
  const auto insert = db->Prepare(QStringLiteral(
      "insert into gps_Track (gm_id,gm_time,gm_lat,gm_lng,gm_speed,gm_ori,gm_mileage,gm_data,gm_lasttime) "
      "values (?,?,?,?,?,?,?,?,'0')"));
  // Ids follow the order of the records, not their times: three records get 1, 2 and 3.
  int id = 0;
  for (const TStoredRecord &r : records)
    insert->Execute({QString::number(++id), QString::number(r.time), r.lat, r.lng, r.speed, r.ori, r.mileage, r.data});
  db->InsertData(QStringLiteral("END"));
}

QString WriteAccountFolder(const QString &dataFolder, const QString &accountDb,
                           const std::vector<TStoredTracker> &trackers) {
  const QString folder = Schemas::AccountFolder(dataFolder, accountDb);
  // The folder must exist first, since SQLite creates a missing file but not a missing folder.
  QDir().mkpath(folder);
  const auto db = TConnection::Sqlite(Schemas::InfoDatabasePath(folder));
  db->Connect(true);
  db->InsertData(Schemas::CreateTrks);
  for (const TStoredTracker &t : trackers)
    db->InsertData(QStringLiteral("insert into trks (tid,unit,vehicle,driver,ttype,db,speedlimit,mileage,img,inputs) "
                                  "values (?,?,?,?,?,?,?,?,?,?)"),
                   {t.tid, t.unit, t.vehicle, t.driver, t.ttype, t.db, t.speedlimit, t.mileage, t.img, t.inputs});
  return folder;
}

void SignInOwner(const QString &appFolder) {
  AppSettings.AppPath = appFolder + "/";
  AppSettings.TimeZone = 0;
  AppSettings.ActiveUser.id = "uid1";
  AppSettings.ActiveUser.priv = "1";
  AppSettings.ActiveUser.DB = "acc1";
}

TTrackerObj OwnerTracker(int k) {
  const QString n = QString::number(k);
  TTrackerObj t;
  t.id = "t" + n;
  t.UnitID = "u" + n;
  t.VehicleReg = "V" + n;
  t.drivername = "D" + n;
  t.ttype = "5";
  // Upper case here, while SignInOwner and OpenOwnerInfo use "uid1".
  t.users = "UID1";
  return t;
}

void OpenOwnerInfo(const QString &account) {
  // The account folder has to be there already, for example from WriteAccountFolder, whose result
  // can be passed in.
  InfoConnection = TConnection::Sqlite(account + "/info");
  InfoConnection->Connect(true);
  InfoConnection->InsertData(Schemas::CreateUsrs);
  InfoConnection->InsertData("insert into usrs (uid, username, main) values ('uid1', 'Owner', '')");
}

void SignOutOwner() {
  // Only the user, the trackers and the connection are reset; AppPath and TimeZone keep their
  // values.
  InfoConnection.reset();
  TrackersDic.Clear();
  AppSettings.ActiveUser = {};
}

}  // namespace vantrel::test
