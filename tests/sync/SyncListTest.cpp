// The synchronisation list's drawing rules and the data-folder edit rule.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "storage/Schemas.h"
#include "storage/TConnection.h"
#include "sync/SyncList.h"

using namespace vantrel;

namespace {

// The unit id is derived from the tracker id, so tracker "1" has unit "u1". Last-update times
// below are keyed by that unit id, not by the tracker id.
TTrackerObj Tracker(const QString &id, const QString &vehicle, const QString &users, const QString &collections) {
  TTrackerObj t;
  t.id = id;
  t.UnitID = "u" + id;
  t.VehicleReg = vehicle;
  t.drivername = "driver " + id;
  t.users = users;
  t.Collections = collections;
  return t;
}

QStringList Ids(const std::vector<TSyncListRow> &rows) {
  QStringList ids;
  for (const auto &r : rows) ids << r.Id;
  return ids;
}

// A hash has no dependable order, so the row order the tests expect can only come from
// SyncListRows. A repeated id would replace the earlier tracker.
QHash<QString, TTrackerObj> ById(const std::vector<TTrackerObj> &list) {
  QHash<QString, TTrackerObj> out;
  for (const TTrackerObj &t : list) out.insert(t.id, t);
  return out;
}

// Shared by the tests that build rows, so a changed entry can alter several expectations. Tracker
// 4's user "x10" must not match a checked "10", and trackers 1 and 6 differ in vehicle text only
// by letter case, which forces the tie that ids settle.
const QHash<QString, TTrackerObj> Trackers = ById({
    Tracker("1", "bravo", "10,11", R"([{"value":"1,3"},{"value":"4"}])"),
    Tracker("2", "Alpha", "11", R"([{"value":"3"}])"),
    Tracker("3", "charlie", "12", R"([{"value":"2"}, "not an object"])"),
    Tracker("4", "delta", "x10", "{not json"),
    Tracker("5", "echo", "A7", R"([{"value":4}])"),
    Tracker("6", "BRAVO", "13", "[]"),
});

}  // namespace

TEST(SyncList, WhichTrackersAreListedOnceInVehicleOrder) {
  struct TCase {
    TSyncListMode mode;
    QStringList checked;
    QStringList ids;
  } cases[] = {
      {TSyncListMode::lmUsers, {"11"}, {"2", "1"}},        // sorted by vehicle, letter case ignored
      {TSyncListMode::lmUsers, {"10", "13"}, {"1", "6"}},  // same vehicle text: by id
      {TSyncListMode::lmUsers, {"10", "11"}, {"2", "1"}},  // two checked users of one tracker: one row
      {TSyncListMode::lmUsers, {"1"}, {}},                 // parts compared whole
      {TSyncListMode::lmUsers, {"a7"}, {"5"}},             // user ids ignore letter case
      {TSyncListMode::lmUsers, {}, {}},
      {TSyncListMode::lmCollections, {"3"}, {"2", "1"}},
      {TSyncListMode::lmCollections, {"3", "4"}, {"2", "1", "5"}},  // tracker 1 in both: listed once
      {TSyncListMode::lmCollections, {"2"}, {}},                    // tracker 3's array holds a non-object: passed over
      {TSyncListMode::lmCollections, {"1", "2", "3", "4"}, {"2", "1", "5"}},  // malformed 4 skipped, not the list
  };
  // With collection "3" checked, tracker 1 matches through the second part of "1,3" and tracker 2
  // through "3"; Alpha sorts before bravo, giving 2, 1. Checking "4" also finds tracker 5, whose
  // value is a JSON number, not a string.
  for (const TCase &c : cases) {
    TSyncListInput in;
    in.Mode = c.mode;
    in.CheckedIds = c.checked;
    EXPECT_EQ(Ids(SyncListRows(Trackers, in)), c.ids) << int(c.mode) << " " << c.checked.join(',').toStdString();
  }
}

TEST(SyncList, LastUpdateHoursAndMarks) {
  const qint64 now = 1700000000;
  TSyncListInput in;
  in.NowUnix = now;
  // Unit u3 is one second short of an hour, so whole hours give 0 where rounding would give 1.
  // Unit u1 is 86400 seconds old, exactly 24 hours.
  in.LastUpdates = {{"u1", QString::number(now - 24 * 3600)}, {"u2", "0"}, {"u3", QString::number(now - 3599)}};
  for (TSyncListMode mode : {TSyncListMode::lmUsers, TSyncListMode::lmCollections}) {
    in.Mode = mode;
    // Both selections pick trackers 1 and 2, through users "10,11" and "11" or through collections
    // "1,3" and "3", so one set of expectations serves both modes.
    in.CheckedIds = mode == TSyncListMode::lmUsers ? QStringList{"10", "11"} : QStringList{"1", "3"};
    const auto rows = SyncListRows(Trackers, in);
    // Must stop the test on a mismatch, because the rows are indexed next.
    ASSERT_EQ(Ids(rows), (QStringList{"2", "1"})) << int(mode);
    EXPECT_EQ(rows[0].LastUpdate, "0");
    EXPECT_EQ(rows[0].Hours, "-1");  // never updated: -1 in both modes
    EXPECT_EQ(rows[1].LastUpdate, QString::number(now - 24 * 3600));
    EXPECT_EQ(rows[1].Hours, "24");
    EXPECT_TRUE(rows[0].Checked && rows[1].Checked);  // no round: every row checked
  }
  // The loop left the mode at lmCollections, so it is set back; the clock and update times are
  // kept. User 12 adds tracker 3, whose vehicle sorts last.
  in.Mode = TSyncListMode::lmUsers;
  in.CheckedIds = {"10", "11", "12"};
  in.RoundIds = {"3"};  // a round runs for tracker 3 only: only its row stays checked
  const auto rows = SyncListRows(Trackers, in);
  ASSERT_EQ(Ids(rows), (QStringList{"2", "1", "3"}));
  EXPECT_EQ(rows[2].Hours, "0");
  EXPECT_FALSE(rows[0].Checked);
  EXPECT_FALSE(rows[1].Checked);
  EXPECT_TRUE(rows[2].Checked);
  // Text that is no number and a negative time both count as never updated, like a stored "0".
  EXPECT_EQ(HoursSinceUpdate("abc", now), "-1");
  EXPECT_EQ(HoursSinceUpdate("-5", now), "-1");
}

TEST(SyncList, UsersByPrivilegeAndCollectionsByName) {
  QTemporaryDir dir;
  auto info = TConnection::Sqlite(dir.path() + "/info");
  info->InsertData(Schemas::CreateUsrs);
  info->InsertData(Schemas::CreateColl("acc"));
  // 1 master; 2 under 1; 3 under 2; 4 under 3; 5 under 2; 6 under 5; 7 under 1.
  const QStringList mains = {"0", "1", "2", "3", "2", "5", "1"};
  // Names run against the ids: uid 1 is user7' and uid 7 is user1'. Name order is therefore the
  // reverse of id order and cannot be mistaken for it. The trailing quote shows that such names
  // survive storing and lookup.
  for (int i = 1; i <= 7; ++i)
    info->InsertData("INSERT INTO usrs (uid,username,main) VALUES (?,?,?)",
                     {QString::number(i), QString("user%1'").arg(8 - i), mains[i - 1]});
  // South goes in first, so finding North first below rules out plain insertion order.
  info->InsertData("INSERT INTO " + Schemas::LocalCollTable("acc") +
                   " (collid,collname) VALUES ('2','South'),('1','North')");
  struct TCase {
    QString priv, uid;
    QStringList ids;  // in name order
  } cases[] = {
      {"1", "2", {"7", "6", "5", "4", "3", "2", "1"}},
      {"2", "2", {"6", "5", "4", "3", "2"}},  // itself, its children and their children
      {"3", "2", {"5", "3", "2"}},
      {"4", "2", {"2"}},
      {"9", "2", {}},
  };
  // For privilege 2, user 2 brings children 3 and 5, then their children 4 and 6. By name that is
  // user2' to user6', hence ids 6, 5, 4, 3, 2. An unknown privilege such as "9" gets nobody.
  for (const TCase &c : cases) {
    TActiveUser user;
    user.priv = c.priv;
    // Uid 2 gives user6'. The active id 99 has no row, so a lookup by id would not find this
    // user's branch.
    user.name = "user" + QString::number(8 - c.uid.toInt()) + "'";  // found by name: the uid is read locally
    user.id = "99";
    QStringList ids;
    for (const TPickEntry &e : ReadUsersList(*info, user)) ids << e.Id;
    EXPECT_EQ(ids, c.ids) << c.priv.toStdString();
  }
  TActiveUser unknown;
  unknown.priv = "4";
  unknown.name = "nobody";
  unknown.id = "3";  // not in the local table: the active id is used
  ASSERT_EQ(ReadUsersList(*info, unknown).size(), 1u);
  // Uid 3 was stored under 8 - 3, so the fallback to the active id must produce user5'.
  EXPECT_EQ(ReadUsersList(*info, unknown)[0].Name, "user5'");
  const auto colls = ReadCollectionsList(*info, "acc");
  ASSERT_EQ(colls.size(), 2u);
  EXPECT_EQ(colls[0].Name, "North");
  EXPECT_EQ(colls[0].Id, "1");
  // The account name becomes part of a table name, which SQL cannot take as a bound value, so an
  // unsuitable name must raise an error.
  EXPECT_THROW(ReadCollectionsList(*info, "../x"), EInvalidName);
}

TEST(SyncList, DataFolderPathsAndEditRefusals) {
  // Blank input must stay empty; resolving it like a relative path would turn it into the working
  // directory.
  EXPECT_EQ(CleanFolderPath(""), "");
  EXPECT_EQ(CleanFolderPath("   "), "");
  // The doubled slash collapses, "x/.." cancels out and the trailing slash goes.
  EXPECT_EQ(CleanFolderPath("/data//x/../y/"), "/data/y");
  // The full result depends on the working directory, so only its being absolute is checked.
  EXPECT_TRUE(CleanFolderPath("rel/dir").startsWith('/'));
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString a = dir.path() + "/a", b = dir.path() + "/b", c = dir.path() + "/c", missing = dir.path() + "/none";
  for (const QString &p : {a, b, c}) ASSERT_TRUE(QDir().mkpath(p));
  // Folder c exists but is not listed, which makes it the valid new target; "none" is never
  // created.
  const QStringList listed = {a, b};
  using enum TFolderRefusal;
  // Changing a to a is accepted although a is listed, since an entry does not clash with itself.
  // Changing a to b, or adding b, would list b twice.
  struct TCase {
    QString from, to;
    TFolderRefusal why;
  } cases[] = {{a, "", frEmpty},    {a, b, frListed},    {a, a, frNone},         {a, c, frNone},
               {"", c, frNone},     {"", b, frListed},   {a, missing, frMissing}, {"", missing, frMissing}};  // "" from: an addition
  for (const TCase &t : cases) EXPECT_EQ(FolderEditRefusal(listed, t.from, t.to), t.why) << t.to.toStdString();
}
