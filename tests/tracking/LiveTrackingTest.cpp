// Live tracking's buttons, batches and drawing, against the simulator and a recording map.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "LiveService.h"
#include "map/TLiveTracking.h"
#include "support/RecordingMap.h"

namespace vantrel {
namespace {

QString Lang(QStringView section, QStringView key) { return section.toString() + '/' + key.toString(); }

TEST(LiveTracking, ButtonsFollowTheStateTable) {
  TLiveService service(3);
  test::TRecordingMap map;
  TLiveTracking live(map, Lang);
  // AppSettings is shared by the whole process, so the mode is set here instead of relying on what
  // an earlier test left.
  AppSettings.MapMode = 0;
  live.Play();  // nothing checked: nothing starts
  EXPECT_EQ(live.Buttons(), (TLiveButtons{true, false, false, false}));
  EXPECT_EQ(AppSettings.MapMode, 0);

  live.Check(service.Tracker(0).tid);
  live.Check(service.Tracker(1).tid);
  live.Check(service.Tracker(1).tid);  // listed once
  EXPECT_EQ(live.Batches().Ids().size(), 2);
  live.Play();
  EXPECT_EQ(live.Buttons(), (TLiveButtons{false, true, true, true}));
  EXPECT_EQ(AppSettings.MapMode, 1);
  // Column 4 holds the unit. The row count alone would not show that the second row has been
  // filled, so the wait asks for both.
  ASSERT_TRUE(WaitFor([&] { return map.rows.size() == 2 && !map.rows[1][4].isEmpty(); }, 20000));
  // The two trackers may be drawn in either order, so the unit is looked for in both rows.
  EXPECT_TRUE(map.rows[0][4] == service.Tracker(0).unit || map.rows[1][4] == service.Tracker(0).unit);
  ASSERT_FALSE(map.calls.empty());
  EXPECT_EQ(map.calls.back().first, "get_realtimeTrackers");
  // The call's first argument is the list of vehicles, and each vehicle is an array with its
  // coordinates at 1 and 2.
  const QJsonArray vehicle = map.calls.back().second[0].toArray()[0].toArray();
  EXPECT_TRUE(vehicle[1].isDouble() && vehicle[2].isDouble())  // coordinates as numbers
      << QJsonDocument(map.calls.back().second).toJson().toStdString();

  live.Pause();
  EXPECT_EQ(live.Buttons(), (TLiveButtons{true, false, true, true}));
  EXPECT_FALSE(live.Polling());
  EXPECT_EQ(live.Batches().Ids().size(), 2);  // Play resumes the same trackers
  live.Play();
  EXPECT_TRUE(live.Polling());

  int dropped = 0;
  // Connected only now, so the count covers Stop alone and must be exactly 1.
  QObject::connect(&live, &TLiveTracking::TrackersDropped, [&] { ++dropped; });
  live.Stop();
  EXPECT_EQ(live.Buttons(), (TLiveButtons{false, false, false, true}));
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(live.Batches().Ids().isEmpty());
  // Stop ends the polling and drops the trackers but leaves the map in live mode. Only the last
  // button is on then, and Clear brings back the starting state and mode 0.
  EXPECT_EQ(AppSettings.MapMode, 1);
  live.Clear();
  EXPECT_EQ(live.Buttons(), (TLiveButtons{true, false, false, false}));
  EXPECT_EQ(AppSettings.MapMode, 0);
  EXPECT_EQ(map.clears, 1);
  // A cleared grid keeps one row; it does not shrink to none.
  EXPECT_EQ(map.rows.size(), 1u);
}

TEST(LiveTracking, UncheckingRemovesTheVehicleAndTheLastOneClears) {
  TLiveService service(3);
  test::TRecordingMap map;
  TLiveTracking live(map, Lang);
  live.Check(service.Tracker(0).tid);
  live.Check(service.Tracker(1).tid);
  live.Play();
  // Both vehicles must be drawn first, or the removal of one row could not be told from a row that
  // never came.
  ASSERT_TRUE(WaitFor([&] { return map.rows.size() == 2 && !map.rows[1][4].isEmpty(); }, 20000));
  // Uncheck returns true only when it took away the last tracker. It is given the tracker id,
  // while the map is told the unit.
  EXPECT_FALSE(live.Uncheck(service.Tracker(0).tid));
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"DeleteOneRealTime", {service.Tracker(0).unit}}));
  ASSERT_EQ(map.rows.size(), 1u);
  EXPECT_EQ(map.rows[0][4], service.Tracker(1).unit);
  EXPECT_TRUE(live.Uncheck(service.Tracker(1).tid));  // the last one: Clear
  EXPECT_EQ(AppSettings.MapMode, 0);
  EXPECT_EQ(live.Buttons(), (TLiveButtons{true, false, false, false}));
  EXPECT_FALSE(live.Polling());
}

// Rows are built on the polling worker with the geofences ticked when the
// round began; ticked after that, the drawing still names them.
TEST(LiveTracking, RowsNameTheGeofencesTickedWhenTheyAreDrawn) {
  TLiveService service(2);
  test::TRecordingMap map;
  TLivePollerOptions options;
  options.intervalMs = 60000;  // one round: what is drawn is what that round brought
  TLiveTracking live(map, Lang, options);
  live.Check(service.Tracker(0).tid);
  live.Check(service.Tracker(1).tid);
  live.Play();
  // Set after Play, when the first round has its context already. The next round is 60 seconds off
  // and the wait below ends after 20, so the name can only come from a lookup made while drawing.
  map.geofences = {{"g1", "Everywhere", "(-90,-180),(-90,180),(90,180),(90,-180)"}};
  ASSERT_TRUE(WaitFor([&] { return map.rows.size() == 2 && !map.rows[1][4].isEmpty(); }, 20000));
  for (const TTrackingCells &row : map.rows) EXPECT_EQ(row[26], "Everywhere") << row[4].toStdString();
}

}  // namespace
}  // namespace vantrel
