// Tracking replay against a recording map: strips, paths and grid rows of OK,
// deletions in any order, the four speeds, one-point paths, hide, colour,
// Stop and Clear, and sources that outlive whoever made them.
#include <gtest/gtest.h>

#include <set>

#include "LiveService.h"
#include "map/TTrackingReplay.h"
#include "support/RecordingMap.h"

namespace vantrel {
namespace {

QString Lang(QStringView section, QStringView key) {
  return section.toString() + '/' + key.toString();
}

// A ZR source of n records: record i at (25 + i/100, 51 + i/100), time 1000 + i, speed 10 * i.
TReplaySource Source(const QString &unit, int n) {
  auto s = std::make_shared<TTrackingReplyObject>();
  s->id = unit, s->VehicleReg = "V-" + unit, s->Driver = "D-" + unit, s->TrType = "1", s->SpeedLimit = "80";
  s->Image = "car1";
  s->Defs = BuildColumnDefs(TTrackerModel::ZR, Lang);
  auto grid = std::make_shared<TResultGrid>(s->Defs.ColCount());
  for (int i = 0; i < n; ++i) {
    QStringList cells(s->Defs.ColCount());
    cells[s->Defs.Col(TField::time)] = QString::number(1000 + i);
    cells[s->Defs.Col(TField::lat)] = QString::number(25 + i / 100.0);
    cells[s->Defs.Col(TField::lng)] = QString::number(51 + i / 100.0);
    cells[s->Defs.Col(TField::speed)] = QString::number(10 * i);
    cells[s->Defs.Col(TField::direction)] = "90";
    grid->Rows.AddRow(cells);
  }
  s->data = grid;
  return s;
}

std::vector<TReplaySource> Sources(const QStringList &units, int n = 5) {
  std::vector<TReplaySource> out;
  for (const QString &u : units) out.push_back(Source(u, n));
  return out;
}

// Colours 0x000001, 0x000002, ... in the order paths are built.
std::function<QRgb()> Counting() {
  return [n = QRgb(0)]() mutable { return ++n; };
}

struct TrackingReplay : testing::Test {
  void SetUp() override {
    App();
    AppSettings.MapMode = 0;
  }
  std::vector<std::pair<QString, QJsonArray>> CallsOf(const QString &function) const {
    std::vector<std::pair<QString, QJsonArray>> out;
    for (const auto &c : map.calls)
      if (c.first == function) out.push_back(c);
    return out;
  }
  // The data rows' units (column 4), top to bottom.
  QStringList GridUnits() const {
    QStringList units;
    for (const auto &row : map.rows) units << row[4];
    return units;
  }
  test::TRecordingMap map;
  TTrackingReplay replay{map, Lang};
};

TEST_F(TrackingReplay, OkBuildsStripsPathsAndRowsInListOrderAndOnlyOnce) {
  replay.Load(Sources({"A", "B", "C", "D"}));
  EXPECT_EQ(replay.Build({0, 2, 3}, Counting()), 3);
  EXPECT_EQ(replay.StripNumbers(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(AppSettings.MapMode, 2);
  EXPECT_EQ(replay.Buttons(), (TReplayButtons{true, false, false, true}));
  const auto paths = CallsOf("addTrackingReplayArray");
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[1].second[0].toArray().first().toDouble(), 25.0);  // numbers, not shown text
  EXPECT_EQ(paths[1].second[0].toArray().size(), 10);
  EXPECT_EQ(paths[1].second[1].toArray(), (QJsonArray{0, 10, 20, 30, 40}));
  EXPECT_EQ(paths[1].second[2].toString(), "#000002");
  // Each vehicle at its first record, marker on its page index k − 1, values on its own row.
  const auto markers = CallsOf("addMarkerTrackingReplay");
  ASSERT_EQ(markers.size(), 3u);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(markers[size_t(k - 1)].second[0].toInt(), 0);
    EXPECT_EQ(markers[size_t(k - 1)].second[1].toInt(), k - 1);
  }
  EXPECT_EQ(markers[2].second[2].toString(), "V-D");
  EXPECT_EQ(GridUnits(), (QStringList{"A", "C", "D"}));
  EXPECT_EQ(map.rows[1][5], "1000");

  // A second OK without Clear changes nothing but MapMode.
  AppSettings.MapMode = 0;
  const size_t calls = map.calls.size();
  EXPECT_EQ(replay.Build({1}, Counting()), 0);
  EXPECT_EQ(AppSettings.MapMode, 2);
  EXPECT_EQ(map.calls.size(), calls);
  EXPECT_EQ(replay.StripNumbers().size(), 3u);
}

// Rows are found by unit: whatever order strips go in, every remaining
// vehicle writes its own row and the deleted ones leave no row behind.
TEST_F(TrackingReplay, DeletingStripsInVariedOrdersKeepsEveryRowOnItsUnit) {
  const std::vector<std::vector<int>> orders = {{1, 2}, {2, 1}, {3, 1, 4}, {2, 3}, {4, 3, 2}, {1, 3, 2}};
  const QStringList units{"A", "B", "C", "D"};
  for (const auto &order : orders) {
    SCOPED_TRACE(testing::PrintToString(order));
    replay.Clear();
    map.calls.clear();
    replay.Load(Sources(units));
    ASSERT_EQ(replay.Build({0, 1, 2, 3}, Counting()), 4);
    std::set<int> left{1, 2, 3, 4};
    for (const int k : order) {
      replay.Delete(k);
      left.erase(k);
      EXPECT_EQ(CallsOf("deleteTrackingReplay").back().second, (QJsonArray{k - 1}));
      // Every remaining vehicle moves to its own position and writes it.
      for (const int other : left) replay.MoveTo(other, other);
      QStringList want;
      for (const int other : left) want << units[other - 1];
      QStringList have = GridUnits();
      have.sort();
      EXPECT_EQ(have, want);
      for (const auto &row : map.rows) {
        const int k2 = int(units.indexOf(row[4])) + 1;
        EXPECT_EQ(row[5], QString::number(1000 + k2)) << "row of " << row[4].toStdString();
      }
    }
    EXPECT_EQ(AppSettings.MapMode, 2);
  }
  // Deleting the last strip runs Clear.
  for (const int k : replay.StripNumbers()) replay.Delete(k);
  EXPECT_TRUE(replay.StripNumbers().empty());
  EXPECT_EQ(replay.Buttons(), TReplayButtons{});
  EXPECT_EQ(AppSettings.MapMode, 0);
  EXPECT_EQ(map.calls.back().first, "removeTrackingReplay");
  EXPECT_EQ(map.rows.size(), 1u);
  EXPECT_TRUE(map.rows[0][4].isEmpty());
}

TEST_F(TrackingReplay, FourSpeedsAndAChangeWhilePlayingRestartsEveryVehicle) {
  const struct { int position, ms; } speeds[] = {{3, 10000}, {2, 5000}, {1, 1000}, {0, 100}};
  replay.Load(Sources({"A", "B"}));
  replay.Build({0, 1}, Counting());
  for (const auto &s : speeds) {
    replay.SetSpeed(s.position);
    replay.Play(1);
    EXPECT_EQ(replay.IntervalMs(1), s.ms);
    EXPECT_EQ(replay.IntervalMs(2), 0) << "only the vehicle played";
    replay.Pause(1);
  }
  replay.SetSpeed(3);
  replay.PlayAll();
  EXPECT_EQ(replay.Buttons(), (TReplayButtons{false, true, true, true}));
  replay.SetSpeed(0);
  EXPECT_EQ(replay.IntervalMs(1), 100);
  EXPECT_EQ(replay.IntervalMs(2), 100);
  EXPECT_EQ(replay.Buttons(), (TReplayButtons{false, true, true, true}));
  replay.PauseAll();
  EXPECT_EQ(replay.Buttons(), (TReplayButtons{true, false, true, true}));
  replay.SetSpeed(1);  // not running: nothing restarts
  EXPECT_FALSE(replay.Playing(1));
  replay.StopAll();
  EXPECT_EQ(replay.Buttons(), (TReplayButtons{true, false, false, true}));
}

TEST_F(TrackingReplay, AVehicleRunsToItsLastRecordAndStaysThere) {
  replay.Load(Sources({"A"}, 3));
  replay.Build({0}, Counting());
  std::vector<int> positions;
  QObject::connect(&replay, &TTrackingReplay::PositionChanged, [&](int, int p) { positions.push_back(p); });
  replay.SetSpeed(0);
  replay.Play(1);
  ASSERT_TRUE(WaitFor([&] { return replay.Position(1) == 2; }, 20000));
  const size_t markers = CallsOf("addMarkerTrackingReplay").size();
  WaitFor([] { return false; }, 350);  // a few more ticks at the end
  EXPECT_EQ(replay.Position(1), 2);
  EXPECT_TRUE(replay.Playing(1)) << "the timer keeps running until paused or stopped";
  EXPECT_EQ(CallsOf("addMarkerTrackingReplay").size(), markers) << "nothing redrawn at the end";
  EXPECT_EQ(positions, (std::vector<int>{1, 2}));
  EXPECT_EQ(map.rows[0][5], "1002");
  replay.Stop(1);
  EXPECT_EQ(replay.Position(1), 0);
  EXPECT_FALSE(replay.Playing(1));
  EXPECT_EQ(map.rows[0][5], "1000") << "Stop shows the first record again";
}

TEST_F(TrackingReplay, AOnePointPathHasOnePositionAndDrawsIt) {
  replay.Load(Sources({"A"}, 1));
  replay.Build({0}, Counting());
  const auto path = CallsOf("addTrackingReplayArray");
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].second[0].toArray(), (QJsonArray{25.0, 51.0}));
  EXPECT_EQ(path[0].second[1].toArray(), (QJsonArray{0}));
  EXPECT_EQ(replay.RecordCount(1), 1);
  replay.MoveTo(1, 1);  // no such position
  EXPECT_EQ(replay.Position(1), 0);
  EXPECT_EQ(CallsOf("addMarkerTrackingReplay").size(), 1u);
  EXPECT_EQ(map.rows[0][4], "A");
}

TEST_F(TrackingReplay, HidingPausesInPlaceAndColoursAreThePathsOwn) {
  replay.Load(Sources({"A", "B"}));
  replay.Build({0, 1}, Counting());
  replay.MoveTo(2, 3);
  replay.Play(2);
  replay.SetHidden(2, true);
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"clearTrackingReplay", {1}}));
  EXPECT_FALSE(replay.Playing(2));
  replay.SetHidden(2, false);
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"showTrackingReplay", {1}}));
  EXPECT_EQ(replay.Position(2), 3);
  replay.Play(2);
  replay.SetArrowsHidden(2, true);
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"HideTrackingReplayArrow", {1}}));
  EXPECT_FALSE(replay.Playing(2));
  replay.SetArrowsHidden(2, false);
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"ShowTrackingReplayArrow", {1}}));

  replay.SetColour(1, qRgb(0xab, 0x01, 0xff));
  EXPECT_EQ(map.calls.back(), (std::pair<QString, QJsonArray>{"ColoringTrackingReplay", {0, "#AB01FF"}}));
  // A later OK draws a new colour.
  replay.Clear();
  replay.Build({0}, [] { return QRgb(0x123456); });
  EXPECT_EQ(CallsOf("addTrackingReplayArray").back().second[2].toString(), "#123456");
}

// The replay holds its sources: the result tabs that made them may go while it plays.
TEST_F(TrackingReplay, SourcesOutliveWhoeverMadeThemAndReleaseStopsEverything) {
  // Nothing set up: letting sources go leaves live tracking's map alone.
  AppSettings.MapMode = 1;
  map.rows[0][4] = "live unit";
  replay.Load(Sources({"A"}));
  replay.Release();
  EXPECT_EQ(AppSettings.MapMode, 1);
  EXPECT_EQ(map.rows[0][4], "live unit");
  EXPECT_TRUE(map.calls.empty());
  map.rows[0][4].clear();
  {
    auto sources = Sources({"A", "B"}, 50);
    replay.Load(sources);
  }  // the only other owners are gone
  replay.Build({0, 1}, Counting());
  replay.SetSpeed(0);
  replay.PlayAll();
  ASSERT_TRUE(WaitFor([&] { return replay.Position(1) >= 3 && replay.Position(2) >= 3; }, 20000));
  replay.Release();
  EXPECT_TRUE(replay.Sources().empty());
  EXPECT_TRUE(replay.StripNumbers().empty());
  EXPECT_EQ(AppSettings.MapMode, 0);
  const size_t calls = map.calls.size();
  WaitFor([] { return false; }, 250);
  EXPECT_EQ(map.calls.size(), calls) << "no tick after Release";
}

}  // namespace
}  // namespace vantrel
