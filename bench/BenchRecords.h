#pragma once
// What the report benchmarks share: record databases written row by row in one
// transaction, and an account folder whose information database lists one
// PX740 tracker.
#include <QDir>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reports/Reports.h"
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

// n records of one PX740 tracker, one every interval seconds from start: runs of
// driving and parking, events, inputs.
inline void WritePx740Records(const QString &path, int n, int64_t start, int interval) {
  TRecordFileWriter file(path);
  double odo = 1000;
  std::vector<std::string> v(8);
  for (int i = 0; i < n; ++i) {
    const bool moving = (i / 40) % 3 != 0;
    const int speed = moving ? 30 + i % 70 : 0;
    odo += speed * interval / 3600.0;
    v[0] = std::to_string(i + 1);
    v[1] = std::to_string(start + int64_t(i) * interval);
    v[2] = "24." + std::to_string(400000 + i % 99991);
    v[3] = "54." + std::to_string(300000 + i % 77773);
    v[4] = std::to_string(speed);
    v[5] = std::to_string(i % 360);
    v[6] = std::to_string(odo);
    v[7] = "1," +
           std::to_string(i % 500 == 0     ? 23
                          : i % 500 == 250 ? 22
                                           : 35) +
           ",9,20,0,1,0,0,0," + std::to_string((i / 700) % 2) + ",0,0,0,0,0,0,0,1," +
           (moving ? "1" : std::to_string((i / 13) % 2)) + ",0,0,0,0,0,0,3E8";
    file.Add(v);
  }
  file.Commit();
}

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

// The report source over the data folder root holding MakeOneTrackerAccount's
// account, with language keys standing for their texts.
inline vantrel::TReportSource OneTrackerSource(const QString &root, const QString &account) {
  vantrel::TReportSource source;
  source.DataFolders = {root};
  source.AccountDb = "acc";
  source.InfoPath = account + "/info";
  source.Lang = [](QStringView, QStringView key) { return key.toString(); };
  return source;
}

// n records 10 s apart from 2026-01-01 00:00 UTC, PX740 texts: moving two
// blocks of 40 in three, input 1 flipping every record.
inline void WriteTenSecondRecords(const QString &path, int n) {
  constexpr int64_t Start = 1767225600;
  TRecordFileWriter file(path);
  std::vector<std::string> v(8);
  for (int i = 0; i < n; ++i) {
    v = {std::to_string(i + 1),
         std::to_string(Start + int64_t(i) * 10),
         "24.4" + std::to_string(i % 997),
         "54.3" + std::to_string(i % 991),
         std::to_string((i / 40) % 3 ? 50 : 0),
         std::to_string(i % 360),
         std::to_string(1000 + i / 10),
         "1,35,9,20,0,1,0,0,0," + std::to_string(i % 2) + ",0,0,0,0,0,0,0,1,0,0,0,0,0,0,0,3E8"};
    file.Add(v);
  }
  file.Commit();
}

}  // namespace vantrel::bench
