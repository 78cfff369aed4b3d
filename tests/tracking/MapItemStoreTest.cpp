// POI and geofence edits against the private MariaDB and the local account database.
#include <gtest/gtest.h>

#include "map/MapItemStore.h"
#include "sync/SyncTestBase.h"

namespace vantrel::test {
namespace {

// StoreFor has to run first in each test: it sets FSetup and FUdbs, which the readers below use to
// find the tables. Its sync gives the account a local copy, so a test can compare the local and
// the company database after each edit.
class MapItemStoreTest : public TSyncTestBase {
 protected:
  // Signs user N in, copies the lists once and returns the store for that account.
  TMapItemStore StoreFor(int uid, const QString &userName = {}) {
    const QString n = QString::number(uid);
    if (userName.isEmpty()) {
      FSetup = SignIn(uid);
    } else {
      // Setup builds the account name as "user" plus the number, so for any other name the account
      // is stored here and AccountName is replaced afterwards.
      Home->StoreAccount(userName, "pw" + n, Service->CompanyName(), Service->Udbs(n));
      FSetup = Setup(uid);
      FSetup.AccountName = userName;
    }
    TSyncSession session;
    const TRunLog log = RunSync(session, FSetup);
    // The function returns a value, so a failed sync can only be reported with EXPECT, not end the
    // test from here.
    EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
    FUdbs = Service->Udbs(QString::number(uid));
    return TMapItemStore({FSetup.ConfigPath, FSetup.AccountName, FSetup.Central},
                         Schemas::InfoDatabasePath(FSetup.AccountPath));
  }
  std::vector<QStringList> Remote(const QString &sql) {
    return MysqlServer()->Connect(Schemas::CompanyDatabase(Service->CmpDbName()))->ReadAll(sql);
  }
  std::vector<QStringList> RemotePois() {
    return Remote("SELECT poi_id,poi_name,poi_lat,poi_lon,poi_img,poi_desc FROM " + Schemas::RemotePoiTable(FUdbs) +
                  " ORDER BY poi_id");
  }
  std::vector<QStringList> LocalPois() {
    // Sorting pid as text would put 10 before 9; the cast gives number order, so the newest POI is
    // last as in RemotePois. The column desc is quoted because it is an SQL keyword.
    return Info(FSetup)->ReadAll("SELECT pid,name,lat,lon,img,\"desc\" FROM " + Schemas::LocalPoiTable(FUdbs) +
                                 " ORDER BY CAST(pid AS INTEGER)");
  }
  TSyncRunSetup FSetup;
  QString FUdbs;
};

TEST_F(MapItemStoreTest, PoisWithAwkwardNamesChangeExactlyTheirOwnRow) {
  TMapItemStore store = StoreFor(1);
  // Quotes and backticks would end a value pasted into SQL. The names "name" and "desc" are also
  // columns of the local table, which SQLite would read as the column if the value were put in
  // double quotes. The Arabic name checks text outside ASCII.
  for (const QString name : {"O'Neil's yard", "Say \"hi\"", "back`tick", "name", "desc", "مستودع الميناء"}) {
    SCOPED_TRACE(name.toStdString());
    const auto remoteBefore = RemotePois(), localBefore = LocalPois();
    // An empty id asks for a new POI, and the outcome brings back the id it was given. Passing
    // that id in the next SavePoi changes the same row instead of adding one.
    const TEditOutcome made = store.SavePoi({{}, name, "25.5", "55.25", "3", "it's \"here\""});
    ASSERT_TRUE(made.Done) << made.Message.toStdString();
    auto remote = RemotePois(), local = LocalPois();
    ASSERT_EQ(remote.size(), remoteBefore.size() + 1);
    EXPECT_EQ(remote.back(), (QStringList{made.Id, name, "25.5", "55.25", "3", "it's \"here\""}));
    EXPECT_EQ(local.back(), remote.back());  // the local id is the company database's

    const TEditOutcome moved = store.SavePoi({made.Id, name + " 2", "25.75", "55.5", "4", ""});
    ASSERT_TRUE(moved.Done) << moved.Message.toStdString();
    remote = RemotePois(), local = LocalPois();
    EXPECT_EQ(remote.back(), (QStringList{made.Id, name + " 2", "25.75", "55.5", "4", ""}));
    EXPECT_EQ(local.back(), remote.back());
    // With the edited row taken off the end, what is left must equal the lists read before the
    // insert.
    remote.pop_back(), local.pop_back();
    EXPECT_EQ(remote, remoteBefore);  // nothing else changed
    EXPECT_EQ(local, localBefore);

    ASSERT_TRUE(store.DeletePoi(made.Id).Done);
    EXPECT_EQ(RemotePois(), remoteBefore);
    EXPECT_EQ(LocalPois(), localBefore);
  }
}

TEST_F(MapItemStoreTest, BadValuesAndDuplicatesAreRefusedWithAReason) {
  TMapItemStore store = StoreFor(1);
  const auto before = RemotePois();
  // In order: no name, no position, a decimal comma, a picture number that is too high, and a name
  // already in use.
  const TPoiValues refused[] = {
      {{}, "", "25", "55", "1", ""},          {{}, "No click", "", "", "1", ""},
      {{}, "Comma", "25,5", "55", "1", ""},   {{}, "Picture", "25", "55", "21", ""},
      {{}, "Station '7'", "25", "55", "1", ""},  // the fixture's POI: names are unique
  };
  for (const TPoiValues &v : refused) {
    const TEditOutcome o = store.SavePoi(v);
    EXPECT_FALSE(o.Done) << v.name.toStdString();
    EXPECT_FALSE(o.Message.isEmpty()) << v.name.toStdString();
  }
  EXPECT_EQ(RemotePois(), before);
  // An id that matches no row must fail; it must not turn into an insert.
  EXPECT_FALSE(store.SavePoi({"999", "Gone", "25", "55", "1", ""}).Done);  // edit of a deleted POI
}

TEST_F(MapItemStoreTest, GeofenceEditsKeepTheirTrackersAndTheSizeLimitHolds) {
  TMapItemStore store = StoreFor(1);
  // Written straight to the company database after the sync. SaveGeofence is given no tracker
  // list, so 11,12 survives only if the update leaves that column alone.
  Service->Company("UPDATE gf SET gf_trks='11,12' WHERE gf_id=1");
  const QString square = "(25.1, 55.1),(25.2, 55.1),(25.2, 55.2),(25.1, 55.2)";
  const TEditOutcome edited = store.SaveGeofence({"1", "Depot \"A\" 'north'", square});
  ASSERT_TRUE(edited.Done) << edited.Message.toStdString();
  EXPECT_EQ(Remote("SELECT gf_name,gf_data,gf_trks FROM gf WHERE gf_id=1").at(0),
            (QStringList{"Depot \"A\" 'north'", square, "11,12"}));
  EXPECT_EQ(Info(FSetup)->ReadAll("SELECT name,data FROM gf WHERE gid='1'").at(0),
            (QStringList{"Depot \"A\" 'north'", square}));

  // Outlines just under and at the limit.
  QString outline = square;
  while (outline.size() < GeofenceDataLimit - 1) outline += ",(25.1, 55.1)";
  // Cuts the overlong text to one below the limit, then back to the last whole point, since ",("
  // occurs only between points. Spaces fill it up to exactly GeofenceDataLimit - 1, the longest
  // text accepted; the single space added for "Bigger" reaches the limit and is refused.
  outline.truncate(GeofenceDataLimit - 1);
  outline = outline.left(outline.lastIndexOf(",("));
  outline += QString(GeofenceDataLimit - 1 - outline.size(), ' ');  // the page's text is stored unchanged
  EXPECT_TRUE(store.SaveGeofence({{}, "Big", outline}).Done);
  const TEditOutcome tooBig = store.SaveGeofence({{}, "Bigger", outline + " "});
  EXPECT_FALSE(tooBig.Done);
  EXPECT_TRUE(tooBig.Message.contains("5000"));
  EXPECT_EQ(Remote("SELECT count(*) FROM gf WHERE gf_name='Bigger'").at(0).at(0), "0");
}

TEST_F(MapItemStoreTest, AnAccountThatFailsTheCheckWritesNothing) {
  TMapItemStore store = StoreFor(1);
  // The user is switched off after the sync went through, so the refusal shows that the account is
  // checked again when saving.
  Service->Company("UPDATE usrs SET uactive='0' WHERE uid=1");
  const auto before = RemotePois();
  const TEditOutcome o = store.SavePoi({{}, "Late", "25", "55", "1", ""});
  EXPECT_FALSE(o.Done);
  EXPECT_TRUE(o.Message.contains("inactive user")) << o.Message.toStdString();
  EXPECT_EQ(RemotePois(), before);
}

TEST_F(MapItemStoreTest, AUserNameWithAQuoteCanSave) {
  // The user has to exist before StoreFor, whose sync runs under this name.
  Service->AddUser({"8", "O'Neil", "pw8", "1", "4", ""});
  TMapItemStore store = StoreFor(8, "O'Neil");
  const TEditOutcome o = store.SavePoi({{}, "Gate", "25", "55", "0", ""});
  EXPECT_TRUE(o.Done) << o.Message.toStdString();
}

TEST_F(MapItemStoreTest, AFailedLocalWriteLeavesNoTransactionOpen) {
  TMapItemStore store = StoreFor(1);
  // Takes away the local table only, so the save fails at its local half.
  Info(FSetup)->InsertData("DROP TABLE gf");
  const TEditOutcome o = store.SaveGeofence({{}, "Orphan", "(1, 1),(1, 2),(2, 2)"});
  EXPECT_FALSE(o.Done);
  // A second connection, opened while store still exists, so a transaction held by the store would
  // still be in its way. BEGIN IMMEDIATE asks for the write lock at once; a plain BEGIN waits
  // until the first access and would pass even with the database locked.
  auto info = Info(FSetup);
  info->InsertData("BEGIN IMMEDIATE");  // would fail with "database is locked" if one were left open
  info->InsertData("COMMIT");
}

}  // namespace
}  // namespace vantrel::test
