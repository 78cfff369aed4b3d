// The live tracking window driven through its tree and buttons.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "map/forms/TLiveTrackingForm.h"
#include "storage/SharedModel.h"
#include "storage/TConnection.h"
#include "support/RecordingMap.h"

namespace vantrel {
namespace {

// Fixture that gives every test a fresh SQLite file, two users and three trackers, then a form
// drawn from them. The form works with the globals InfoConnection, TrackersDic and AppSettings, so
// SetUp fills them before the tree is drawn. The tests act on tree items and buttons and read the
// result back from check states, tracked ids, AppSettings.MapMode and the recording map.
class LiveTrackingForm : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    InfoConnection = TConnection::Sqlite(dir.filePath("info"));
    InfoConnection->InsertData("CREATE TABLE usrs (uid, username, main)");
    InfoConnection->InsertData("INSERT INTO usrs VALUES ('1','ann','0'),('2','bob','1')");
    // Tracker 11 belongs to both users: one tracker under two branches of the tree.
    QHash<QString, TTrackerObj> trackers;
    // The users field is a comma-separated list of uids, so "1,2" puts Van 11 under both ann and
    // bob. Each user therefore ends up with two children: 11 and 12 for ann, 11 and 13 for bob.
    for (const auto &[id, users, vehicle] : {std::tuple{"11", "1,2", "Van 11"}, {"12", "1", "Van 12"}, {"13", "2", "Van 13"}}) {
      TTrackerObj t;
      t.id = id, t.users = users, t.VehicleReg = vehicle, t.UnitID = QStringLiteral("U") + id;
      trackers.insert(id, t);
    }
    TrackersDic.Assign(std::move(trackers));
    AppSettings.ActiveUser.id = "1";
    AppSettings.ActiveUser.priv = "1";
    AppSettings.MapMode = 0;
    form = std::make_unique<TLiveTrackingForm>(map);
    form->HaveDataFolders = [] { return true; };
    form->draw_LiveTrackersList();
  }
  void TearDown() override {
    // The form goes first, while the connection and tracker dictionary it was built on still
    // exist.
    form.reset();
    InfoConnection.reset();
    TrackersDic.Clear();
  }
  // Indexes are positions in the current tree, so a rebuild or another ordering can change what
  // they refer to. A group out of range would dereference null.
  QTreeWidgetItem *Tracker(int group, int index) { return form->TrackersTreeView->topLevelItem(group)->child(index); }
  bool Enabled(QToolButton *b) { return b->isEnabled(); }

  QTemporaryDir dir;
  test::TRecordingMap map;
  std::unique_ptr<TLiveTrackingForm> form;
};

TEST_F(LiveTrackingForm, TreeByUsersAndATrackerCheckedUnderEveryUser) {
  QTreeWidget *tree = form->TrackersTreeView;
  ASSERT_EQ(tree->topLevelItemCount(), 2);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "ann");
  EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);
  EXPECT_EQ(tree->topLevelItem(1)->childCount(), 2);
  EXPECT_TRUE(Enabled(form->ToolButtonPlayLive));
  EXPECT_FALSE(Enabled(form->ToolButtonPauseLive) || Enabled(form->ToolButtonStopLive) || Enabled(form->ToolButtonClearLive));

  Tracker(0, 0)->setCheckState(0, Qt::Checked);  // "Van 11" under ann
  EXPECT_EQ(form->Live().Batches().Ids(), QStringList{"11"});
  EXPECT_EQ(Tracker(1, 0)->checkState(0), Qt::Checked);  // and under bob

  tree->topLevelItem(1)->setCheckState(0, Qt::Checked);  // all of bob's
  // Van 11 was already tracked, so checking bob adds only 13 and 11 is not listed twice.
  EXPECT_EQ(form->Live().Batches().Ids(), (QStringList{"11", "13"}));
  // A rebuild (after a synchronisation) keeps what is tracked checked.
  form->draw_LiveTrackersList();
  EXPECT_EQ(Tracker(1, 1)->checkState(0), Qt::Checked);
  EXPECT_EQ(Tracker(0, 1)->checkState(0), Qt::Unchecked);

  form->ToolButtonPlayLive->click();
  EXPECT_EQ(AppSettings.MapMode, 1);
  EXPECT_FALSE(Enabled(form->ToolButtonPlayLive));
  EXPECT_TRUE(Enabled(form->ToolButtonPauseLive) && Enabled(form->ToolButtonStopLive) && Enabled(form->ToolButtonClearLive));
  form->ToolButtonPauseLive->click();
  EXPECT_TRUE(Enabled(form->ToolButtonPlayLive));
  EXPECT_FALSE(Enabled(form->ToolButtonPauseLive));

  // Unchecking every vehicle clears live tracking.
  tree->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
  // 11 and 13 were the only tracked ids and both are under bob, so unchecking him empties the set,
  // although ann's branch was not touched directly.
  EXPECT_TRUE(form->Live().Batches().Ids().isEmpty());
  EXPECT_EQ(AppSettings.MapMode, 0);
  // Two vehicles were unchecked, yet the map is cleared once.
  EXPECT_EQ(map.clears, 1);
  EXPECT_EQ(Tracker(0, 0)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(Enabled(form->ToolButtonPlayLive));
  EXPECT_FALSE(Enabled(form->ToolButtonClearLive));
}

TEST_F(LiveTrackingForm, StopUnchecksTheTreeAndClearReturnsTheMap) {
  Tracker(0, 1)->setCheckState(0, Qt::Checked);
  form->ToolButtonPlayLive->click();
  form->ToolButtonStopLive->click();
  EXPECT_EQ(Tracker(0, 1)->checkState(0), Qt::Unchecked);
  EXPECT_TRUE(form->Live().Batches().Ids().isEmpty());
  // Stop empties the selection but leaves the map in live mode, so Play stays disabled until Clear
  // sets MapMode back to 0.
  EXPECT_FALSE(Enabled(form->ToolButtonPlayLive));
  EXPECT_TRUE(Enabled(form->ToolButtonClearLive));
  EXPECT_EQ(AppSettings.MapMode, 1);
  form->ToolButtonClearLive->click();
  EXPECT_EQ(AppSettings.MapMode, 0);
  EXPECT_TRUE(Enabled(form->ToolButtonPlayLive));
}

// Checking a user checks every one of its trackers, even when the first ones change the user's own mark.
TEST_F(LiveTrackingForm, CheckingAUserChecksAllItsTrackers) {
  form->TrackersTreeView->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // 13 is absent because it belongs to bob alone.
  EXPECT_EQ(form->Live().Batches().Ids(), (QStringList{"11", "12"}));
  EXPECT_EQ(Tracker(0, 1)->checkState(0), Qt::Checked);
  EXPECT_EQ(form->TrackersTreeView->topLevelItem(0)->checkState(0), Qt::Checked);
}

TEST_F(LiveTrackingForm, CollectionsOrder) {
  InfoConnection->InsertData("CREATE TABLE coll_u1 (collid, collname)");
  InfoConnection->InsertData("INSERT INTO coll_u1 VALUES ('5','North')");
  TTrackerObj t = TrackersDic.Value("12");
  // The tracker names collections 5 and 7, but only 5 has a row in coll_u1, so a single branch,
  // North, is expected.
  t.Collections = R"([{"value":"5,7"}])";
  TrackersDic.AddOrSetValue("12", t);
  AppSettings.ActiveUser.DB = "u1";
  // The table and DB must be in place by now, because changing the index is what redraws the tree;
  // the test makes no draw call itself.
  form->OrderByComboBox->setCurrentIndex(1);
  ASSERT_EQ(form->TrackersTreeView->topLevelItemCount(), 1);
  EXPECT_EQ(form->TrackersTreeView->topLevelItem(0)->text(0), "North");
  // Van 11 and Van 13 were given no collections, so neither appears under North.
  ASSERT_EQ(form->TrackersTreeView->topLevelItem(0)->childCount(), 1);
  EXPECT_EQ(Tracker(0, 0)->text(0), "Van 12");
}

}  // namespace
}  // namespace vantrel
