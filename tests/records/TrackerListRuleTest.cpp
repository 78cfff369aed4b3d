// Which users, collections and trackers the list grids show: the users each
// privilege sees (run on a real information database), the stop rule, and the
// trackers chosen through users or collections.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "records/TrackerListRule.h"
#include "storage/Schemas.h"

using namespace vantrel;

namespace {

TActiveUser User(const QString &id, const QString &priv) {
  TActiveUser u;
  u.id = id;
  u.priv = priv;
  u.DB = QStringLiteral("acc1");
  return u;
}

// Users of a company: m is the master; a an admin under m; n and b under a;
// u and l under n; x a user whose id holds a quote.
std::unique_ptr<TConnection> UsersDatabase(const QTemporaryDir &dir) {
  auto db = TConnection::Sqlite(dir.filePath("info"));
  db->Connect(true);
  db->InsertData(Schemas::CreateUsrs);
  const QList<QStringList> users = {{"m", "Master", ""}, {"a", "Admin", "m"}, {"n", "Normal", "a"},
                                    {"b", "Bravo", "a"},  {"u", "Uma", "n"},   {"l", "Limited", "n"},
                                    {"x'1", "Quote", "m"}};
  for (const QStringList &u : users)
    db->InsertData("insert into usrs (uid, username, main) values (?, ?, ?)", {u[0], u[1], u[2]});
  return db;
}

QStringList Names(TConnection &db, const TListQuery &q) {
  QStringList names;
  for (const QStringList &row : db.ReadAll(q.Sql, q.Params)) names << row.value(1);
  return names;
}

}  // namespace

TEST(TrackerListRule, UsersListPerPrivilege) {
  QTemporaryDir dir;
  const auto db = UsersDatabase(dir);
  struct TCase {
    const char *id, *priv;
    QStringList names;  // ordered by name
  };
  const TCase cases[] = {
      {"a", "1", {"Admin", "Bravo", "Limited", "Master", "Normal", "Quote", "Uma"}},
      {"a", "2", {"Admin", "Bravo", "Limited", "Normal", "Uma"}},
      {"n", "3", {"Limited", "Normal", "Uma"}},
      {"l", "4", {"Limited"}},
      {"x'1", "4", {"Quote"}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(std::string(c.id) + " priv " + c.priv);
    const auto q = UsersListQuery(User(c.id, c.priv), true);
    ASSERT_TRUE(q);
    EXPECT_EQ(Names(*db, *q), c.names);
    // The first column is the uid the trackers list matches.
    EXPECT_EQ(db->ReadAll(q->Sql, q->Params).front().value(0).isEmpty(), false);
  }
}

TEST(TrackerListRule, NothingListedWithoutUserFolderOrKnownPrivilege) {
  EXPECT_FALSE(UsersListQuery(User("a", "5"), true));
  EXPECT_FALSE(UsersListQuery(User("a", ""), true));
  EXPECT_FALSE(UsersListQuery(User("a", "1"), false));  // active user, no data folder
  EXPECT_FALSE(UsersListQuery(User("", "1"), true));
  EXPECT_FALSE(CollectionsListQuery(User("a", "1"), false));
  EXPECT_FALSE(CollectionsListQuery(User("", "1"), true));
  ASSERT_TRUE(CollectionsListQuery(User("a", "3"), true));
  EXPECT_TRUE(CollectionsListQuery(User("a", "3"), true)->Sql.contains("coll_acc1"));
  TActiveUser bad = User("a", "1");
  bad.DB = QStringLiteral("acc1;drop");
  EXPECT_ANY_THROW(CollectionsListQuery(bad, true));
}

TEST(TrackerListRule, TypeCodes) {
  const QList<QStringList> expected = {{"1", "2", "3"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}, {"10"}};
  for (int p = 0; p < expected.size(); ++p) EXPECT_EQ(TrackerTypeCodes(p), expected[p]) << p;
  EXPECT_TRUE(TrackerTypeCodes(7).isEmpty());
  EXPECT_TRUE(TrackerTypeCodes(-1).isEmpty());
}

namespace {

TTrackerObj Tracker(const char *id, const char *vehicle, const char *ttype, const char *users,
                    const char *collections = "") {
  TTrackerObj t;
  t.id = id;
  t.VehicleReg = vehicle;
  t.drivername = QStringLiteral("driver ") + id;
  t.ttype = ttype;
  t.users = users;
  t.Collections = collections;
  return t;
}

QStringList Ids(const std::vector<TTrackerListRow> &rows) {
  QStringList ids;
  for (const auto &r : rows) ids << r.Id;
  return ids;
}

}  // namespace

TEST(TrackerListRule, TrackersThroughUsers) {
  const std::vector<TTrackerObj> trackers = {
      Tracker("1", "Zulu", "1", "u1,U2"), Tracker("2", "Alpha", "3", "u3"), Tracker("3", "Mike", "5", "u2"),
      Tracker("4", "Bravo", "2", "u22"),  Tracker("5", "Echo", "1", ""), Tracker("6", "Foxtrot", "99", "u1"),
      Tracker("7", "Golf", "9", "u3"), Tracker("8", "Hotel", "4", "u2"),
  };
  struct TCase {
    QStringList uids;
    int type;
    QStringList ids;  // by vehicle
  };
  const TCase cases[] = {
      {{"u2"}, 0, {"1"}},                // case of the users text ignored; u22 is not u2
      {{"U1", "u3"}, 0, {"2", "1"}},     // any checked user; sorted by vehicle
      {{"u2"}, 1, {"3"}},                // type position 1 lists only code 5
      {{}, 0, {}},                       // nobody checked: empty list
      {{"u1", "u2", "u3"}, 6, {}},       // no tracker of that type
      {{"u1", "u2", "u3"}, 0, {"2", "1"}},  // the ZR code 4 is in no type's list
      {{"u1", "u2", "u3"}, EveryTrackerType, {"2", "7", "8", "3", "1"}},  // every known type; an unknown one never
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.uids.join(",").toStdString());
    const auto rows = TrackersListRows(trackers, TListOrder::Users, c.uids, c.type, true);
    EXPECT_EQ(Ids(rows), c.ids);
    for (const auto &r : rows) EXPECT_FALSE(r.Checked);
  }
  const auto one = TrackersListRows(trackers, TListOrder::Users, {"u1"}, 0, true);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (TTrackerListRow{"Zulu", "driver 1", "1", false}));
  EXPECT_TRUE(TrackersListRows(trackers, TListOrder::Users, {"u1"}, 0, false).empty());
}

TEST(TrackerListRule, TrackersThroughCollections) {
  const std::vector<TTrackerObj> trackers = {
      Tracker("1", "Zulu", "1", "", R"([{"value":"7,12"},{"value":"3"}])"),
      Tracker("2", "Alpha", "1", "", R"([{"value":"1"}])"),
      Tracker("3", "Mike", "1", "", "not json"),
      Tracker("4", "Kilo", "6", "", R"([{"value":"7"}])"),
      Tracker("5", "Echo", "1", "", R"([{"value":9}])"),             // a number value is one id
      Tracker("6", "Oscar", "1", "", R"([{"value":"9"}, "9"])"),     // not an array of objects: in none
  };
  struct TCase {
    QStringList collIds;
    int type;
    QStringList ids;
  };
  const TCase cases[] = {
      {{"3"}, 0, {"1"}},        // second element
      {{"2"}, 0, {}},           // "12" does not contain the id "2" exactly
      {{"1", "7"}, 0, {"2", "1"}},
      {{"7"}, 2, {"4"}},
      {{"9"}, 0, {"5"}},
      {{}, 0, {}},
  };
  for (const TCase &c : cases) {
    SCOPED_TRACE(c.collIds.join(",").toStdString());
    const auto rows = TrackersListRows(trackers, TListOrder::Collections, c.collIds, c.type, true);
    EXPECT_EQ(Ids(rows), c.ids);
    for (const auto &r : rows) EXPECT_TRUE(r.Checked);
  }
}
