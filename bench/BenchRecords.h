#pragma once
// What the report benchmarks share: record databases written row by row in one
// transaction, and an account folder whose information database lists one
// PX740 tracker.
#include <QDir>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "storage/Schemas.h"
#include "storage/TConnection.h"

namespace vantrel::bench {

// Rows of a tracker's record database (created when missing), all in one transaction.
class TRecordFileWriter {
 public:
  explicit TRecordFileWriter(const QString &path) : FDb(TConnection::Sqlite(path)) {
    FDb->Connect(true);
    FDb->InsertData(Schemas::CreateGpsTrack);
    FDb->InsertData("BEGIN");
    FInsert = FDb->Prepare(
        "insert into gps_Track (gm_id,gm_time,gm_lat,gm_lng,gm_speed,gm_ori,gm_mileage,gm_data,gm_lasttime) "
        "values (?,?,?,?,?,?,?,?,'0')");
  }
  // gm_id, gm_time, gm_lat, gm_lng, gm_speed, gm_ori, gm_mileage, gm_data.
  void Add(const std::vector<std::string> &cells) { FInsert->ExecuteText({cells.begin(), cells.end()}); }
  void Commit() { FDb->InsertData("END"); }

 private:
  std::unique_ptr<TConnection> FDb;
  std::unique_ptr<TPreparedStatement> FInsert;
};

// The account folder root + "/acc" with an information database that lists
// tracker t1 (unit u1, vehicle V1, driver D1, PX740, record database trk_t1).
inline QString MakeOneTrackerAccount(const QString &root) {
  const QString account = root + "/acc";
  QDir().mkpath(account);
  const auto info = TConnection::Sqlite(account + "/info");
  info->Connect(true);
  info->InsertData(Schemas::CreateTrks);
  info->InsertData(
      "insert into trks (tid,unit,vehicle,driver,ttype,db,speedlimit,mileage,img,inputs) "
      "values ('t1','u1','V1','D1','5','trk_t1','80','0','','')");
  return account;
}

}  // namespace vantrel::bench
