// The command line's account, folder, sync and trackers commands, and a sync
// killed at random moments that must leave consistent local databases.
#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "support/DamagedFiles.h"
#include "sync/SyncTestBase.h"
#include "sync/TSyncRunLock.h"

namespace vantrel::test {
namespace {

struct TCliRun {
  int code = -1;
  QString out, err;
};

// Drives the built vantrel-cli as a child process against the fake service. The commands of one
// test share its program home, so what one leaves on disk, such as an account, a lock file or half
// a download, is what the next one finds.
class CliSyncTest : public TSyncTestBase {
 protected:
  void SetUp() override {
    TSyncTestBase::SetUp();
    // A skip in the base only ends the base's own SetUp, so it has to be asked for here before
    // going on.
    if (IsSkipped()) return;
    // The program is looked for one folder above the test program's own.
    FCli = QCoreApplication::applicationDirPath() + "/../vantrel-cli";
    if (!QFileInfo::exists(FCli)) GTEST_SKIP() << "vantrel-cli not built";
  }
  TCliRun Cli(const QStringList &args, const QByteArray &input = {}) {
    QProcess p;
    p.start(FCli, QStringList{"--home", Home->Path()} + args);
    p.write(input);
    // Closing the input lets a command that reads it see the end instead of waiting for more.
    p.closeWriteChannel();
    p.waitForFinished(300000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
  }
  QString AccountPath(const QString &udbs) { return Schemas::AccountFolder(Home->DataFolder(1), udbs); }
  // Returns as soon as the process runs, so that tests can let runs overlap; the caller waits for
  // the end. An ASSERT failing in here leaves only this helper, not the test.
  void StartSync(QProcess &p, const QStringList &more = {}) {
    p.start(FCli, QStringList{"--home", Home->Path(), "sync", "--quiet"} + more);
    ASSERT_TRUE(p.waitForStarted());
  }
  // Every local record file holds exactly the remote rows, each once.
  void ExpectExactCopies(const QStringList &tids) {
    // Looks in the folder of account database 1, so the test has to have signed in as user1. The
    // sizes are compared first because they make a short failure message, then the rows
    // themselves.
    for (const QString &tid : tids) {
      SCOPED_TRACE(tid.toStdString());
      const QString file = Schemas::RecordDatabasePath(AccountPath(Service->Udbs("1")), Service->Tdbs(tid));
      EXPECT_EQ(TConnection::Sqlite(file)->ReadDataArray("PRAGMA integrity_check", 1).value(0), "ok");
      const auto local = TProgramHome::LocalRecords(file);
      EXPECT_EQ(local.size(), Service->RemoteRecords(tid).size());
      EXPECT_TRUE(local == Service->RemoteRecords(tid));
      // As many different ids as rows means that no record was stored twice.
      EXPECT_EQ(TConnection::Sqlite(file)->ReadDataArray("SELECT count(DISTINCT gm_id) FROM gps_Track", 1).value(0),
                QString::number(local.size()));
    }
  }
  QString FCli;
};

// Follows one home through a session: refused commands first, then an account, a partial sync, a
// full one and the listings. The order matters, since "sync without account" holds only before the
// account is added.
TEST_F(CliSyncTest, AccountsFoldersSyncAndTrackers) {
  Service->AddTracker({"61", "U61", "Zulu", "3", "1", 700});
  Service->AddTracker({"62", "U62", "Yankee, \"Y\"", "3", "1", 20});
  const QString company = Service->CompanyName();
  struct Case {
    const char *what;
    QStringList args;
    QByteArray input;
    int code;
  };
  // Exit code 1 stands for a command line that cannot be used as given, and 2 for a request that
  // was understood but refused.
  const Case refused[] = {
      {"wrong password", {"account", "add", "--company", company, "--user", "user3", "--password", "x"}, {}, 2},
      {"name in other case", {"account", "add", "--company", company, "--user", "USER3", "--password", "pw3"}, {}, 2},
      {"no password source", {"account", "add", "--company", company, "--user", "user3"}, {}, 1},
      {"sync without account", {"sync"}, {}, 2},
      {"unknown command", {"accounts"}, {}, 1},
  };
  for (const Case &c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Cli(c.args, c.input).code, c.code);
  }
  // The password from standard input, so it never shows in the process list.
  TCliRun r = Cli({"account", "add", "--company", company, "--user", "user3", "--password", "-"}, "pw3\n");
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  r = Cli({"account", "list"});
  EXPECT_EQ(r.out, "user3\t" + company + "\t*\n");
  EXPECT_EQ(Cli({"account", "remove", "user3"}).code, 2);  // a data folder is listed
  r = Cli({"folder", "list"});
  EXPECT_EQ(r.out, Home->DataFolder(1) + "\t*\n");

  r = Cli({"sync", "--tracker", "61", "--tracker", "999"});
  EXPECT_EQ(r.code, 2);  // 999 is not a tracker of the account; 61 is still synchronised
  EXPECT_TRUE(r.err.contains("no such tracker: 999")) << r.err.toStdString();
  EXPECT_TRUE(r.out.contains("61 finished")) << r.out.toStdString();
  // The unknown tracker is reported as an error but left out of the summary, which counts 61 alone
  // with its 700 records.
  EXPECT_TRUE(r.out.contains("1 trackers: 1 done, 0 failed, 0 skipped; 700 records written")) << r.out.toStdString();

  r = Cli({"sync", "--quiet"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "");
  r = Cli({"trackers", "--format", "json"});
  ASSERT_EQ(r.code, 0) << r.err.toStdString();
  const QJsonArray list = QJsonDocument::fromJson(r.out.toUtf8()).array();
  ASSERT_EQ(list.size(), 2);
  // Sorted by vehicle, Yankee comes before Zulu, although tracker 61 was added first.
  EXPECT_EQ(list[0].toObject()["vehicle"].toString(), "Yankee, \"Y\"");
  // For 20 records this is 1700000000 + 600 = 1700000600.
  EXPECT_EQ(list[0].toObject()["lastupdate"].toString(), QString::number(1700000000 + 20 * 30));
  EXPECT_EQ(list[1].toObject()["tid"].toString(), "61");
  r = Cli({"trackers"});
  // The name holds a comma and quotes, so the csv output has to wrap it in quotes and double the
  // inner ones.
  EXPECT_TRUE(r.out.contains("62,U62,\"Yankee, \"\"Y\"\"\",Driver,1,")) << r.out.toStdString();
}

// Each round leaves whatever the killed run had written, and the next one starts from that. Only
// the last run is allowed to finish, and it has to end with neither gaps nor repeated rows.
TEST_F(CliSyncTest, KilledAtRandomMomentsThenRunAgainLeavesExactCopies) {
  const QStringList tids = {"71", "72", "73"};
  for (const QString &tid : tids) Service->AddTracker({tid, "U" + tid, "K" + tid, "1", "1", 12000});
  ASSERT_EQ(Cli({"account", "add", "--company", Service->CompanyName(), "--user", "user1", "--password", "pw1"}).code, 0);
  auto *random = QRandomGenerator::global();
  for (int round = 0; round < 6; ++round) {
    // Ids carry on after the first 12000, so a later run has to fetch new rows on top of what
    // interrupted ones left.
    if (round == 3) Service->AddRecords("72", 12001, 12777);  // the service keeps recording meanwhile
    QProcess p;
    p.start(FCli, {"--home", Home->Path(), "sync", "--quiet"});
    ASSERT_TRUE(p.waitForStarted());
    // Waits between 50 and 1549 ms, so kills can fall in the start-up as well as in the download.
    QThread::msleep(50 + random->bounded(1500));
    p.kill();  // SIGKILL: no handler runs
    p.waitForFinished();
  }
  const TCliRun last = Cli({"sync", "--quiet"});
  ASSERT_EQ(last.code, 0) << last.err.toStdString();
  ExpectExactCopies(tids);
}

// Checks the account's lock in three settings: two command line runs, a holder inside this test
// process, and two runs that both wait. Copies are compared after each, since a refused or delayed
// run must not disturb the data.
TEST_F(CliSyncTest, OneSynchronisationOfAnAccountAtATimeAcrossProcesses) {
  const QStringList tids = {"91", "92", "93"};
  for (const QString &tid : tids) Service->AddTracker({tid, "U" + tid, "L" + tid, "1", "1", 40000});
  ASSERT_EQ(Cli({"account", "add", "--company", Service->CompanyName(), "--user", "user1", "--password", "pw1"}).code, 0);
  const QString lockFile = TSyncRunLock::FileNameIn(AccountPath(Service->Udbs("1")));

  // A second run started while the first one runs (a scheduled job meeting
  // another): one runs, the other is refused.
  QProcess first, second;
  StartSync(first);
  // Polls for up to about 10 seconds (2000 x 5 ms) until the first run has its lock file, so the
  // second one meets a lock already held. It stops early if the first run ends.
  for (int i = 0; i < 2000 && !QFileInfo::exists(lockFile) && first.state() == QProcess::Running; ++i) QThread::msleep(5);
  StartSync(second);
  ASSERT_TRUE(first.waitForFinished(300000) && second.waitForFinished(300000));
  EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
  EXPECT_EQ(second.exitCode(), 2);
  const QString refusal = QString::fromUtf8(second.readAllStandardError());
  EXPECT_TRUE(refusal.contains("another synchronisation of this account is running (process ")) << refusal.toStdString();
  ExpectExactCopies(tids);

  // The program's window holds the lock: the command line is refused, naming it, or waits with --wait.
  Service->AddRecords("92", 40001, 40700);
  QProcess waiting;
  {
    // The lock belongs to this block. Leaving it destroys the lock object, and that lets the
    // waiting run below go ahead.
    TSyncRunLock window(AccountPath(Service->Udbs("1")));
    window.Acquire();
    const TCliRun refused = Cli({"sync", "--quiet"});
    EXPECT_EQ(refused.code, 2);
    // The test process itself holds the lock here, so its own process id has to be in the message.
    EXPECT_TRUE(refused.err.contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())))
        << refused.err.toStdString();
    StartSync(waiting, {"--wait"});
    EXPECT_FALSE(waiting.waitForFinished(1500));  // still waiting while the window's run goes on
  }
  ASSERT_TRUE(waiting.waitForFinished(300000));
  EXPECT_EQ(waiting.exitCode(), 0) << waiting.readAllStandardError().toStdString();
  ExpectExactCopies(tids);

  // Two waiting runs started at the same moment both end well, one after the other.
  Service->AddRecords("93", 40001, 41000);
  StartSync(first, {"--wait"});
  StartSync(second, {"--wait"});
  ASSERT_TRUE(first.waitForFinished(300000) && second.waitForFinished(300000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(second.exitCode(), 0);
  ExpectExactCopies(tids);
}

// A lock file alone must not block anyone: once its owner is dead, the next run succeeds without
// --wait.
TEST_F(CliSyncTest, ALockLeftByAKilledRunIsTakenOverAtOnce) {
  Service->AddTracker({"95", "U95", "Killed", "1", "1", 60000});
  ASSERT_EQ(Cli({"account", "add", "--company", Service->CompanyName(), "--user", "user1", "--password", "pw1"}).code, 0);
  const QString lockFile = TSyncRunLock::FileNameIn(AccountPath(Service->Udbs("1")));
  QProcess p;
  StartSync(p);
  // Wait until the run has taken its lock; killing it earlier would leave no file to take over.
  for (int i = 0; i < 2000 && !QFileInfo::exists(lockFile); ++i) QThread::msleep(5);
  ASSERT_TRUE(QFileInfo::exists(lockFile));
  p.kill();  // SIGKILL: the lock file stays behind
  p.waitForFinished();
  ASSERT_TRUE(QFileInfo::exists(lockFile));
  const TCliRun next = Cli({"sync", "--quiet"});
  EXPECT_EQ(next.code, 0) << next.err.toStdString();
  ExpectExactCopies({"95"});
}

// Covers files that a fresh download can mend, one that is sound, and one that cannot be mended.
// Trackers 81 and 83 are damaged in different ways, while 82 stays whole to show that repair
// leaves good files alone.
TEST_F(CliSyncTest, RepairSetsDamagedFilesAsideAndDownloadsThemAfresh) {
  const QStringList tids = {"81", "82", "83"};
  for (const QString &tid : tids) Service->AddTracker({tid, "U" + tid, "R" + tid, "1", "1", 2600});
  ASSERT_EQ(Cli({"account", "add", "--company", Service->CompanyName(), "--user", "user1", "--password", "pw1"}).code, 0);
  ASSERT_EQ(Cli({"sync", "--quiet"}).code, 0);
  const QString account = AccountPath(Service->Udbs("1"));
  const auto file = [&](const QString &tid) { return Schemas::RecordDatabasePath(account, Service->Tdbs(tid)); };
  TruncateToHalf(file("81"));
  OverwriteMiddlePage(file("83"));
  // A report of a damaged file fails, naming it.
  TCliRun r = Cli({"report", "historical", "--tracker", "81", "--from", "2023-01-01 00:00:00", "--to",
                   "2030-01-01 00:00:00", "--format", "csv", "--out", "-"});
  // Exit code 3 means that the command ran but part of its work failed, unlike 2 for a refused
  // request.
  EXPECT_EQ(r.code, 3);
  EXPECT_TRUE(r.err.contains(file("81") + " is damaged")) << r.err.toStdString();
  r = Cli({"repair"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "81 repaired\n82 ok\n83 repaired\n");  // in the list's order, by vehicle
  EXPECT_TRUE(r.err.contains(file("81") + " is damaged: set aside as " + file("81") + ".damaged-")) << r.err.toStdString();
  ExpectExactCopies(tids);
  for (const QString &tid : {"81", "83"})
    EXPECT_EQ(QDir(account).entryList({Service->Tdbs(tid) + ".damaged-*"}, QDir::Files).size(), 1) << tid.toStdString();

  // A second repair finds nothing to do, which shows that the fresh copy passes the same check the
  // damaged one failed.
  r = Cli({"repair", "--tracker", "83"});
  EXPECT_EQ(r.code, 0) << r.err.toStdString();
  EXPECT_EQ(r.out, "83 ok\n");
  // A file no download can mend (a folder in its place): the failure, named, and exit 3.
  QFile::remove(file("82"));
  // SQLite keeps these two files beside a database in WAL mode; they go as well, so that only the
  // folder stands in the file's place.
  QFile::remove(file("82") + "-wal");
  QFile::remove(file("82") + "-shm");
  QDir().mkdir(file("82"));
  // The failing tracker is named first, so the "ok" for 81 shows that one failure does not stop
  // the rest.
  r = Cli({"repair", "--tracker", "82", "--tracker", "81"});
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.out, "82 failed: " + file("82") + " cannot be opened (Is a directory)\n81 ok\n");  // as asked
}

// Splits five trackers over two record hosts and shuts one of them, so the totals must mix
// successes and failures.
TEST_F(CliSyncTest, TheSummaryCountsEveryTrackerOnce) {
  Service->AddLockableHost("2");
  for (const QString &tid : {"84", "85"}) Service->AddTracker({tid, "U" + tid, "C" + tid, "1", "1", 300});
  for (const QString &tid : {"86", "87", "88"}) Service->AddTracker({tid, "U" + tid, "D" + tid, "1", "2", 300});
  ASSERT_EQ(Cli({"account", "add", "--company", Service->CompanyName(), "--user", "user1", "--password", "pw1"}).code, 0);
  // Locked only after the account is added, so that the sync is what meets the closed host.
  Service->LockHost();  // the second record host refuses every connection
  const TCliRun r = Cli({"sync"});
  EXPECT_EQ(r.code, 3);
  // The two reachable trackers bring 2 x 300 = 600 records; the other three are counted as failed,
  // not skipped.
  EXPECT_TRUE(r.out.endsWith("5 trackers: 2 done, 3 failed, 0 skipped; 600 records written\n")) << r.out.toStdString();
  for (const QString &tid : {"86", "87", "88"}) EXPECT_TRUE(r.err.contains(tid + " failed: ")) << r.err.toStdString();
}

// Both runs start with no account folder, so they compete to create the folder, its databases and
// the lock itself. Four rounds give that race several chances to show.
TEST_F(CliSyncTest, TwoWaitingRunsOnAFreshDataFolderBothComplete) {
  Service->AddTracker({"89", "U89", "Fresh", "1", "1", 900});
  ASSERT_EQ(Cli({"account", "add", "--company", Service->CompanyName(), "--user", "user1", "--password", "pw1"}).code, 0);
  const QString account = AccountPath(Service->Udbs("1"));
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    // The account needs no second sign-in, because it is not kept in this folder.
    ASSERT_TRUE(QDir(account).removeRecursively());  // as on a data folder just emptied
    QProcess first, second;
    // Unlike the lock test above, nothing waits for a lock file between the two starts, so either
    // run may come first.
    StartSync(first, {"--wait"});
    StartSync(second, {"--wait"});
    ASSERT_TRUE(first.waitForFinished(300000) && second.waitForFinished(300000));
    EXPECT_EQ(first.exitCode(), 0) << first.readAllStandardError().toStdString();
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    ExpectExactCopies({"89"});
  }
}

}  // namespace
}  // namespace vantrel::test
