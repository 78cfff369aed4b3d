// A synchronisation run's account validation and list steps: which users and
// trackers each privilege receives, and every reason to refuse an account.
#include <QDate>
#include <QDir>

#include "sync/SyncTestBase.h"

namespace vantrel::test {
namespace {

class SyncRunTest : public TSyncTestBase {
 protected:
  void AddTrackers() {
    // tusers lists: who may see each tracker.
    Service->AddTracker({"11", "U11", "Alpha", "1"});
    Service->AddTracker({"12", "U12", "Bravo", "2,3"});
    Service->AddTracker({"13", "U13", "Charlie", "3,4"});
    Service->AddTracker({"14", "U14", "Delta", "5,6"});
    Service->AddTracker({"15", "U15", "Echo", "7,12"});
  }
  QStringList Local(const TSyncRunSetup &setup, const QString &sql) {
    QStringList out = Column(Info(setup)->ReadAll(sql));
    out.sort();
    return out;
  }
};

TEST_F(SyncRunTest, EachPrivilegeReceivesItsUsersAndTrackers) {
  AddTrackers();
  struct Case {
    int uid;
    QStringList users, trackers;
  };
  const Case cases[] = {
      {1, {"1", "2", "3", "4", "5", "6", "7"}, {"11", "12", "13", "14", "15"}},  // master: the whole company
      {2, {"2", "3", "4", "5", "6"}, {"12"}},                                    // admin: two levels below
      {3, {"3", "4"}, {"12", "13"}},                                             // normal: one level below
      {4, {"4"}, {"13"}},                                                        // limited: alone
      {7, {"7"}, {"15"}},  // "7" in "7,12" only as a whole list item
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.uid);
    const TSyncRunSetup setup = SignIn(c.uid);
    TSyncSession session;
    const TRunLog log = RunSync(session, setup);
    EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
    EXPECT_EQ(Local(setup, "SELECT uid FROM usrs"), c.users);
    EXPECT_EQ(Local(setup, "SELECT tid FROM trks"), c.trackers);
    EXPECT_EQ(AppSettings.ActiveUser.LoginValid, 1);
    // Every tracker got its record database; every listed one was downloaded.
    for (const QString &tid : c.trackers) {
      EXPECT_TRUE(QFileInfo::exists(RecordFile(setup, tid)));
      EXPECT_EQ(log.Statuses.value(tid.toInt()).value(0), ssStarted);
      EXPECT_EQ(log.Statuses.value(tid.toInt()).last(), ssFinished);
    }
  }
}

TEST_F(SyncRunTest, ListsAreCopiedWithQuotesIntact) {
  AddTrackers();
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  ASSERT_EQ(RunSync(session, setup).Outcome, soCompleted);
  auto info = Info(setup);
  EXPECT_EQ(info->ReadAll("SELECT name FROM gf")[0][0], "Depot \"A\"");
  EXPECT_EQ(info->ReadAll("SELECT name FROM " + Schemas::LocalPoiTable(Service->Udbs("1")))[0][0], "Station '7'");
  EXPECT_EQ(Column(info->ReadAll("SELECT collname FROM " + Schemas::LocalCollTable(Service->Udbs("1")) + " ORDER BY collid")),
            QStringList({"North", "South"}));
  EXPECT_EQ(Column(info->ReadAll("SELECT hid FROM httphost ORDER BY hid")), QStringList({"1", "2"}));
  const auto t = info->ReadAll("SELECT mileage,mileagereset,collections,unit FROM trks WHERE tid='12'");
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0][0], t[0][1]);
  EXPECT_EQ(t[0][2], "[{\"value\":\"1\"}]");
  EXPECT_EQ(t[0][3], "U12");
  EXPECT_EQ(TrackersDic.Count(), 5);
}

TEST_F(SyncRunTest, SameNamedPlacesAreEachKeptAndAnOldLocalLayoutIsRefilled) {
  const QString udbs = Service->Udbs("1");
  Service->Company("INSERT INTO `" + Schemas::RemotePoiTable(udbs) +
                   "` VALUES (2,'fuel.png','24.9','46.8','Station ''7''','other side')");
  Service->Company("INSERT INTO gf VALUES (2,'Depot \"A\"','(25.1,46.6),(25.2,46.6),(25.2,46.7)','')");
  const TSyncRunSetup setup = SignIn(1);
  {
    // The local copy of an earlier version held one row per name.
    QDir().mkpath(setup.AccountPath);
    auto info = Info(setup);
    info->InsertData("DROP TABLE IF EXISTS gf");
    info->InsertData("DROP TABLE IF EXISTS " + Schemas::LocalPoiTable(udbs));
    info->InsertData(
        "CREATE TABLE gf (id INTEGER PRIMARY KEY ASC,gid,name TEXT,data TEXT,UNIQUE(name)ON CONFLICT REPLACE)");
    info->InsertData("CREATE TABLE " + Schemas::LocalPoiTable(udbs) +
                     " (id INTEGER PRIMARY KEY ASC,pid, img, lat, lon, name,desc,UNIQUE(name)ON CONFLICT REPLACE)");
  }
  TSyncSession session;
  ASSERT_EQ(RunSync(session, setup).Outcome, soCompleted);
  auto info = Info(setup);
  EXPECT_EQ(info->ReadAll("SELECT pid,lat,lon,name FROM " + Schemas::LocalPoiTable(udbs) + " ORDER BY pid"),
            (std::vector<QStringList>{{"1", "24.7", "46.6", "Station '7'"}, {"2", "24.9", "46.8", "Station '7'"}}));
  EXPECT_EQ(info->ReadAll("SELECT gid,name FROM gf ORDER BY gid"),
            (std::vector<QStringList>{{"1", "Depot \"A\""}, {"2", "Depot \"A\""}}));
}

TEST_F(SyncRunTest, InvalidAccountsAreRefusedBeforeAnyListIsReplaced) {
  AddTrackers();
  const QString today = QDate::currentDate().toString("d/M/yyyy");
  const QString yesterday = QDate::currentDate().addDays(-1).toString("dd/MM/yyyy");
  const QString nextYear = QDate::currentDate().addYears(1).toString("dd/MM/yyyy");
  struct Case {
    const char *what;
    QString sql;  // on the central (c) or company (u) database
    bool central;
    QString value;
    bool refused;
  };
  const Case cases[] = {
      {"inactive company", "UPDATE cmps SET cmpactive=?", true, "0", true},
      {"company expiring today", "UPDATE cmps SET cmpexpiredate=?", true, today, true},
      {"company expiring next year", "UPDATE cmps SET cmpexpiredate=?", true, nextYear, false},
      {"inactive user", "UPDATE usrs SET uactive=? WHERE uid=3", false, "0", true},
      {"user expired yesterday", "UPDATE usrs SET uexpiredate=? WHERE uid=3", false, yesterday, true},
      {"password changed on the service", "UPDATE usrs SET upass=? WHERE uid=3", false, PasswordDigest("other"), true},
      {"name stored in other letter case", "UPDATE usrs SET uname=? WHERE uid=3", false, "User3", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Service->Central("UPDATE cmps SET cmpactive='1', cmpexpiredate=''");
    Service->Company("UPDATE usrs SET uactive='1', uexpiredate='', uname='user3', upass=? WHERE uid=3", PasswordDigest("pw3"));
    if (c.central) Service->Central(c.sql, {c.value});
    else Service->Company(c.sql, c.value);
    // A fresh account folder each time, so a refused run leaves it untouched.
    Home->AddDataFolder(static_cast<int>(&c - cases) + 2);
    // As choosing the account leaves it: the local row's id, name, privilege and folder.
    AppSettings.ActiveUser = {};
    AppSettings.ActiveUser.id = "1";
    AppSettings.ActiveUser.name = "user3";
    AppSettings.ActiveUser.priv = "3";
    AppSettings.ActiveUser.DB = Service->Udbs("3");
    const TSyncRunSetup setup = SignIn(3);
    TSyncSession session;
    const TRunLog log = RunSync(session, setup);
    EXPECT_EQ(log.Outcome, c.refused ? soRefused : soCompleted) << log.Message.toStdString();
    EXPECT_EQ(AppSettings.ActiveUser.LoginValid, c.refused ? 0 : 1);
    // A refusal keeps the account usable (its folder and name), whether or not its row was found.
    EXPECT_EQ(AppSettings.ActiveUser.name, "user3");
    EXPECT_EQ(AppSettings.ActiveUser.DB, Service->Udbs("3"));
    EXPECT_FALSE(AppSettings.SyncWork.load());
    EXPECT_EQ(Info(setup)->ReadAll("SELECT * FROM usrs").size(), c.refused ? 0u : 2u);
    if (c.refused) {
      EXPECT_TRUE(log.Statuses.isEmpty());
    }
  }
}

TEST_F(SyncRunTest, FailuresEndTheRunAndSayWhy) {
  AddTrackers();
  const TSyncRunSetup setup = SignIn(1);
  {
    // The central directory cannot be reached.
    TSyncRunSetup unreachable = setup;
    unreachable.Central.Server = "127.0.0.1:1";
    TSyncSession session;
    const TRunLog log = RunSync(session, unreachable);
    EXPECT_EQ(log.Outcome, soFailed);
    EXPECT_EQ(log.Message, "May be no internet connection.");
    EXPECT_FALSE(AppSettings.SyncWork.load());
  }
  {
    // A tracker id that is not in the account's list: that download fails
    // and still leaves the running list; the others complete.
    TSyncSession session;
    const TRunLog log = RunSync(session, setup, {"11", "9999", "12"});
    EXPECT_EQ(log.Outcome, soCompleted);
    EXPECT_TRUE(log.Failures.value(9999).contains("9999"));
    EXPECT_EQ(log.Statuses.value(9999).last(), ssStopped);
    EXPECT_EQ(log.Statuses.value(12).last(), ssFinished);
    EXPECT_EQ(log.FinalRunning, 0);
  }
}

}  // namespace
}  // namespace vantrel::test
