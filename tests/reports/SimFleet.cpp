/*
 * Builds a simulated fleet and stores it on disk so that reports can be run against data whose
 * true outcome is known. SeedSimFleet first writes the account's tracker list, then one SQLite
 * database per tracker of company 0. Each record goes both into the database and into the truth
 * builder, so the two describe the same data. Source() then points a report at the folder, which
 * lasts only as long as the fleet object.
 */
#include "SimFleet.h"

#include "SimRecords.h"
#include "storage/Schemas.h"
#include "storage/TConnection.h"
#include "support/RecordFiles.h"

namespace vantrel::test {

TReportSource TSimFleet::Source() const {
  TReportSource source;
  source.DataFolders = {dir.path()};
  source.AccountDb = "acc";
  return source;
}

std::unique_ptr<TSimFleet> SeedSimFleet(const sim::TSimParams &params, int64_t end) {
  auto fleet = std::make_unique<TSimFleet>();
  fleet->world = sim::TSimWorld::Build(params);
  std::vector<TStoredTracker> rows;
  for (const sim::TTrackerSpec &t : fleet->world.trackers) {
    if (t.company != 0) continue;
    rows.push_back({t.tid, t.unit, t.vehiclereg, t.driver, t.ttype, t.tdbs, t.speedlimit, "0", t.img, t.inputs});
  }
  const QString account = WriteAccountFolder(fleet->dir.path(), "acc", rows);
  for (const sim::TTrackerSpec &t : fleet->world.trackers) {
    // Must be the same filter as in the loop above, or the tracker list and the databases would
    // disagree.
    if (t.company != 0) continue;
    const auto db = TConnection::Sqlite(Schemas::RecordDatabasePath(account, t.tdbs));
    db->Connect(true);
    db->InsertData(Schemas::CreateGpsTrack);
    // One transaction for the whole tracker; otherwise SQLite would commit every insert on its
    // own, which is far slower.
    db->InsertData("BEGIN");
    const auto insert = db->Prepare(
        "insert into gps_Track (gm_id,gm_time,gm_lat,gm_lng,gm_speed,gm_ori,gm_mileage,gm_data,gm_lasttime) "
        "values (?,?,?,?,?,?,?,?,?)");
    sim::TRecordStream stream(fleet->world, t);
    sim::TTruthBuilder truth(fleet->world, t);
    sim::TRecord r;
    while (stream.Next(end, r)) {
      // The views point into r, so they are valid only until the next call of Next and have to be
      // executed before it.
      std::vector<std::string_view> values(r.columns.begin(), r.columns.end());
      insert->ExecuteText(values);
      truth.Add(r);
    }
    db->InsertData("END");
    fleet->truth.push_back(truth.Finish());
  }
  return fleet;
}

}  // namespace vantrel::test
