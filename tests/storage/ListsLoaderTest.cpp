/*
 * The tests reload the global dictionaries from a small information database through draw_Lists
 * and compare both the contents and the signals. A reload first announces itself with
 * ReloadBegins, then checks for an account and a folder, fills the dictionaries of the requested
 * module and signals the views concerned. Most tests pass the connection and the folder flag
 * directly; the last one goes through get_Lists and the event loop. The dictionaries and
 * AppSettings are global, so the fixture clears them before and after each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "storage/Schemas.h"
#include "storage/SharedModel.h"
#include "storage/TConfigDatabase.h"
#include "storage/TConnection.h"
#include "storage/TListsLoader.h"
#include "storage/TRowInserter.h"

using namespace vantrel;

namespace {

// An information database with one row per table, an active account and
// empty dictionaries; every signal of the notifier is recorded in order.
class ListsLoaderTest : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Declared after dir and so destroyed before it: the database is closed by the time its folder
  // is removed.
  std::unique_ptr<TConnection> info;
  TListsNotifier notifier;
  QStringList signalsSeen;

  void SetUp() override {
    // A reload needs a non-empty id, and DB supplies the suffix of the account's own tables, here
    // pois_u1.
    AppSettings.ActiveUser.id = "7";
    AppSettings.ActiveUser.DB = "u1";
    info = TConnection::Sqlite(dir.filePath("info"));
    // The full layout of trks, with a column for every value that Tracker() builds; the short
    // layout has fewer.
    info->InsertData(Schemas::CreateTrks);
    CreateInfoTables(*info, "u1");
    Insert("trks", Schemas::TrksColumns, Tracker("1", "U1", "Veh B"));
    Insert("gf", Schemas::GfColumns, {"g1", "Depot", "(1,2),(3,4)"});
    Insert("pois_u1", Schemas::PoisColumns, {"p1", "pin.png", "24.1", "55.2", "Home \"base\"", "d"});
    Insert("httphost", Schemas::HttphostColumns, {"h1", "10.0.0.1", "8080", "8081"});
    Insert("updatetrks", Schemas::UpdatetrksColumns, {"U1", "1772715899"});
    // Entries left by a test that ran earlier in the same process would spoil the counts.
    TrackersDic.Clear();
    GeoFencesDic.Clear();
    PoisDic.Clear();
    HostsDic.Clear();
    LastUpdatesDic.Clear();
    // The module number is recorded too, so "begin0" stands for mAll, "begin2" for mUsers and
    // "begin4" for mPois.
    QObject::connect(&notifier, &TListsNotifier::ReloadBegins, [this](int m) { signalsSeen << "begin" + QString::number(m); });
    QObject::connect(&notifier, &TListsNotifier::GeofenceListsChanged, [this] { signalsSeen << "geofences"; });
    QObject::connect(&notifier, &TListsNotifier::PoiListChanged, [this] { signalsSeen << "pois"; });
    QObject::connect(&notifier, &TListsNotifier::TrackerListsChanged, [this] { signalsSeen << "trackers"; });
  }
  void TearDown() override {
    AppSettings.ActiveUser = {};
    TrackersDic.Clear();
    GeoFencesDic.Clear();
    PoisDic.Clear();
    HostsDic.Clear();
    LastUpdatesDic.Clear();
  }
  void Insert(const QString &table, const QStringList &columns, const QStringList &values) {
    TRowInserter(*info, table, columns).Insert(values);
  }
  // Fills each column with its own name and the id, such as "driver-1", so a value that lands in
  // the wrong field can be recognised. The id, unit and vehicle are then set to the given values.
  static QStringList Tracker(const QString &tid, const QString &unit, const QString &vehicle) {
    QStringList v;
    for (const QString &c : Schemas::TrksColumns) v << c + "-" + tid;
    // The tracker id is the first of the trks columns, so it needs no lookup by name.
    v[0] = tid;
    v[Schemas::TrksColumns.indexOf("unit")] = unit;
    v[Schemas::TrksColumns.indexOf("vehicle")] = vehicle;
    return v;
  }
};

TEST_F(ListsLoaderTest, AllModulesFillEveryDictionaryFieldByName) {
  // The arguments after the module are the database to read and whether a data folder is
  // available.
  ASSERT_TRUE(notifier.draw_Lists(TModules::mAll, info.get(), true));
  ASSERT_EQ(TrackersDic.Count(), 1);
  const TTrackerObj t = TrackersDic.GetItem("1");
  EXPECT_EQ(t.UnitID, "U1");
  EXPECT_EQ(t.VehicleReg, "Veh B");
  EXPECT_EQ(t.drivername, "driver-1");
  EXPECT_EQ(t.Collections, "collections-1");
  EXPECT_EQ(t.MileageInit, "mileageinit-1");
  EXPECT_EQ(t.mileagereset, "mileagereset-1");
  EXPECT_EQ(t.Inputs, "inputs-1");
  EXPECT_EQ(GeoFencesDic.GetItem("g1").data, "(1,2),(3,4)");
  const TPOIObj p = PoisDic.GetItem("p1");
  EXPECT_EQ(p.name, "Home \"base\"");
  EXPECT_EQ(p.lat, "24.1");
  EXPECT_EQ(p.img, "pin.png");
  EXPECT_EQ(HostsDic.GetItem("h1").Port, "8080");
  EXPECT_EQ(LastUpdatesDic.GetItem("U1"), "1772715899");
  // One begin, then one signal per view in a fixed order. Hosts and last updates are filled as
  // well but have no signal of their own.
  EXPECT_EQ(signalsSeen, (QStringList{"begin0", "geofences", "pois", "trackers"}));
}

TEST_F(ListsLoaderTest, OneModuleLeavesTheOtherDictionariesAlone) {
  // Marker entries that exist in no table: they survive only if their dictionary is not reloaded.
  TrackersDic.AddOrSetValue("old", TTrackerObj{});
  HostsDic.AddOrSetValue("old", THostObj{});
  PoisDic.AddOrSetValue("stale", TPOIObj{});
  ASSERT_TRUE(notifier.draw_Lists(TModules::mPois, info.get(), true));
  EXPECT_TRUE(TrackersDic.ContainsKey("old"));
  EXPECT_TRUE(HostsDic.ContainsKey("old"));
  // The database does hold a geofence and an update time, so zero here means that these tables
  // were not read into the dictionaries.
  EXPECT_EQ(GeoFencesDic.Count(), 0);
  EXPECT_EQ(LastUpdatesDic.Count(), 0);
  EXPECT_FALSE(PoisDic.ContainsKey("stale"));  // replaced, not merged
  EXPECT_TRUE(PoisDic.ContainsKey("p1"));
  EXPECT_EQ(signalsSeen, (QStringList{"begin4", "pois"}));

  signalsSeen.clear();
  ASSERT_TRUE(notifier.draw_Lists(TModules::mUsers, info.get(), true));
  EXPECT_EQ(signalsSeen, QStringList{"begin2"});  // users: nothing reloaded, nothing redrawn
}

TEST_F(ListsLoaderTest, SameTrackerIdTwiceEndsAsOneEntryLaterRowWins) {
  // The table keeps both rows, as their units differ, but the dictionary is keyed by tid and has
  // room for only one.
  Insert("trks", Schemas::TrksColumns, Tracker("1", "U2", "Veh A"));  // another unit, same tid
  ASSERT_TRUE(notifier.draw_Lists(TModules::mTrackers, info.get(), true));
  EXPECT_EQ(TrackersDic.Count(), 1);
  // Rows come ordered by vehicle: "Veh B" is read after "Veh A".
  EXPECT_EQ(TrackersDic.GetItem("1").UnitID, "U1");
}

TEST_F(ListsLoaderTest, SameNamedPlacesAtOtherPositionsAreEachListed) {
  // Same name, but a different service id and position. The id is the key, so neither row may push
  // out the other.
  Insert("gf", Schemas::GfColumns, {"g2", "Depot", "(5,6),(7,8)"});
  Insert("pois_u1", Schemas::PoisColumns, {"p2", "pin.png", "24.9", "55.4", "Home \"base\"", ""});
  ASSERT_TRUE(notifier.draw_Lists(TModules::mAll, info.get(), true));
  EXPECT_EQ(GeoFencesDic.Count(), 2);
  EXPECT_EQ(GeoFencesDic.GetItem("g2").data, "(5,6),(7,8)");
  EXPECT_EQ(PoisDic.Count(), 2);
  EXPECT_EQ(PoisDic.GetItem("p2").lat, "24.9");
}

TEST_F(ListsLoaderTest, PlaceTablesOfTheEarlierLayoutAreRebuiltWithTheirRowsWhenOpened) {
  // The fixture made the current layout; it is swapped for one where the name is unique and a
  // second row of that name deletes the first.
  info->InsertData("drop table gf");
  info->InsertData("drop table pois_u1");
  info->InsertData(
      "CREATE TABLE gf (id INTEGER PRIMARY KEY ASC,gid,name TEXT,data TEXT,UNIQUE(name)ON CONFLICT REPLACE)");
  info->InsertData(
      "Create Table pois_u1 (id INTEGER PRIMARY KEY ASC,pid, img, lat, lon, name,desc,"
      "UNIQUE(name)ON CONFLICT REPLACE)");
  // These rows are written before the rebuild, which has to carry them over.
  Insert("gf", Schemas::GfColumns, {"g1", "Depot", "(1,2),(3,4)"});
  Insert("pois_u1", Schemas::PoisColumns, {"p1", "pin.png", "24.1", "55.2", "Home", "d"});
  // CREATE TABLE alone fails or does nothing on a table that exists, so this call has to notice
  // the old constraint and rebuild the table.
  CreateInfoTables(*info, "u1");  // the account folder is opened again
  // Kept rows, and from now on a second place of the same name stays too.
  Insert("gf", Schemas::GfColumns, {"g2", "Depot", "(5,6),(7,8)"});
  Insert("pois_u1", Schemas::PoisColumns, {"p2", "pin.png", "24.9", "55.4", "Home", ""});
  // With the old constraint g2 would have replaced g1, since both are named Depot; two rows prove
  // that the new one is in force.
  EXPECT_EQ(info->ReadAll("SELECT gid,name,data FROM gf ORDER BY gid"),
            (std::vector<QStringList>{{"g1", "Depot", "(1,2),(3,4)"}, {"g2", "Depot", "(5,6),(7,8)"}}));
  // DESC is an SQL keyword, so the column name is quoted.
  EXPECT_EQ(info->ReadAll("SELECT pid,img,lat,lon,name,\"desc\" FROM pois_u1 ORDER BY pid"),
            (std::vector<QStringList>{{"p1", "pin.png", "24.1", "55.2", "Home", "d"},
                                      {"p2", "pin.png", "24.9", "55.4", "Home", ""}}));
  // The same service id written again replaces its row.
  Insert("gf", Schemas::GfColumns, {"g2", "Depot", "(9,9),(8,8)"});
  EXPECT_EQ(info->ReadAll("SELECT data FROM gf WHERE gid='g2'"), (std::vector<QStringList>{{"(9,9),(8,8)"}}));
}

TEST_F(ListsLoaderTest, WithoutActiveAccountOrFolderNothingChanges) {
  TrackersDic.AddOrSetValue("old", TTrackerObj{});
  // First the folder is missing while the account is set, then the other way round; either one
  // alone stops the reload.
  EXPECT_FALSE(notifier.draw_Lists(TModules::mAll, info.get(), false));
  AppSettings.ActiveUser.id.clear();
  EXPECT_FALSE(notifier.draw_Lists(TModules::mAll, info.get(), true));
  EXPECT_TRUE(TrackersDic.ContainsKey("old"));
  EXPECT_EQ(PoisDic.Count(), 0);
  // ReloadBegins comes before the checks, so a listener cannot take it as a promise that a list
  // signal will follow.
  EXPECT_EQ(signalsSeen, (QStringList{"begin0", "begin0"}));  // begun, never drawn
}

TEST_F(ListsLoaderTest, MissingColumnEndsTheReloadThere) {
  // The short trks layout of a never synchronised account has no "users" column.
  info->InsertData("drop table trks");
  info->InsertData(Schemas::CreateTrksShort);
  // With no rows no column value is looked up, so the missing one goes unnoticed until the insert
  // below.
  EXPECT_NO_THROW(notifier.draw_Lists(TModules::mTrackers, info.get(), true));  // empty: fine
  info->InsertData("insert into trks (tid, unit, vehicle) values ('1','U1','V')");
  EXPECT_THROW(notifier.draw_Lists(TModules::mAll, info.get(), true), EDatabaseError);
  // gf has a row, so an empty dictionary shows that trackers are read before geofences, although
  // the geofence signal is sent first.
  EXPECT_EQ(GeoFencesDic.Count(), 0);  // later steps did not run
}

TEST_F(ListsLoaderTest, GetListsRunsQueuedOnTheNotifierThread) {
  // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
  // locals that outlive app.
  int argc = 1;
  char name[] = "test";
  char *argv[] = {name};
  QCoreApplication app(argc, argv);
  // get_Lists takes no connection, so the test's database is lent to the global. Releasing the
  // previous one first keeps the assignment from deleting it.
  auto *previous = InfoConnection.release();
  InfoConnection = std::move(info);
  // No configuration database is open: no folder is listed, so the queued
  // reload begins and stops without touching the dictionaries.
  notifier.get_Lists(TModules::mAll);
  EXPECT_TRUE(signalsSeen.isEmpty());  // nothing happens before the event loop runs
  // Delivers the queued call on this thread; without it the reload would never start.
  QCoreApplication::processEvents();
  EXPECT_EQ(signalsSeen, QStringList{"begin0"});
  EXPECT_EQ(TrackersDic.Count(), 0);
  // Handed back before the previous connection is restored; otherwise the reset would delete the
  // test's database.
  info = std::move(InfoConnection);
  InfoConnection.reset(previous);
}

}  // namespace
