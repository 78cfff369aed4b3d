// Live tracking's buttons, batches and drawing, against the simulator and a recording map.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "LiveService.h"
#include "map/TLiveTracking.h"

namespace vantrel {
namespace {

QString Lang(QStringView section, QStringView key) { return section.toString() + '/' + key.toString(); }

// The map window as live tracking sees it: a grid of cells and the page calls made.
class TRecordingMap : public ITrackingMap {
 public:
  void PageCall(const QString &function, const QJsonArray &args) override { calls.push_back({function, args}); }
  int TrackingRowCount() const override { return int(rows.size()); }
  QString TrackingCell(int col, int row) const override { return rows[size_t(row - 1)][size_t(col)]; }
  int WriteTrackingRow(int row, const TTrackingCells &cells) override {
    if (row < 0) rows.push_back({}), row = int(rows.size());
    rows[size_t(row - 1)] = cells;
    return row;
  }
  bool TrackingRowFollowed(int row) const override { return row == followed; }
  void RemoveTrackingRow(int row) override { rows.erase(rows.begin() + row - 1); }
  void ResetTrackingGrid() override { rows.assign(1, {}); }
  void ClearMap() override { ++clears; }
  std::vector<TGFObj> CheckedGeofences() const override { return {}; }

  std::vector<std::pair<QString, QJsonArray>> calls;
  std::vector<TTrackingCells> rows = std::vector<TTrackingCells>(1);  // the grid starts with one empty row
  int followed = -1, clears = 0;
};

TEST(LiveTracking, ButtonsFollowTheStateTable) {
  TLiveService service(3);
  TRecordingMap map;
  TLiveTracking live(map, Lang);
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
  ASSERT_TRUE(WaitFor([&] { return map.rows.size() == 2 && !map.rows[1][4].isEmpty(); }, 5000));
  EXPECT_TRUE(map.rows[0][4] == service.Tracker(0).unit || map.rows[1][4] == service.Tracker(0).unit);
  ASSERT_FALSE(map.calls.empty());
  EXPECT_EQ(map.calls.back().first, "get_realtimeTrackers");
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
  QObject::connect(&live, &TLiveTracking::TrackersDropped, [&] { ++dropped; });
  live.Stop();
  EXPECT_EQ(live.Buttons(), (TLiveButtons{false, false, false, true}));
  EXPECT_EQ(dropped, 1);
  EXPECT_TRUE(live.Batches().Ids().isEmpty());
  EXPECT_EQ(AppSettings.MapMode, 1);
  live.Clear();
  EXPECT_EQ(live.Buttons(), (TLiveButtons{true, false, false, false}));
  EXPECT_EQ(AppSettings.MapMode, 0);
  EXPECT_EQ(map.clears, 1);
  EXPECT_EQ(map.rows.size(), 1u);
}

TEST(LiveTracking, UncheckingRemovesTheVehicleAndTheLastOneClears) {
  TLiveService service(3);
  TRecordingMap map;
  TLiveTracking live(map, Lang);
  live.Check(service.Tracker(0).tid);
  live.Check(service.Tracker(1).tid);
  live.Play();
  ASSERT_TRUE(WaitFor([&] { return map.rows.size() == 2 && !map.rows[1][4].isEmpty(); }, 5000));
  EXPECT_FALSE(live.Uncheck(service.Tracker(0).tid));
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"DeleteOneRealTime", {service.Tracker(0).unit}}));
  ASSERT_EQ(map.rows.size(), 1u);
  EXPECT_EQ(map.rows[0][4], service.Tracker(1).unit);
  EXPECT_TRUE(live.Uncheck(service.Tracker(1).tid));  // the last one: Clear
  EXPECT_EQ(AppSettings.MapMode, 0);
  EXPECT_EQ(live.Buttons(), (TLiveButtons{true, false, false, false}));
  EXPECT_FALSE(live.Polling());
}

}  // namespace
}  // namespace vantrel
