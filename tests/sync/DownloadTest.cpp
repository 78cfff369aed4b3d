// Record downloads: passes and batches, resume point, stop between batches,
// concurrency limits and a record host that goes away mid-run.
#include <QFileInfo>
#include <atomic>
#include <thread>

#include "sync/SyncDatabases.h"
#include "sync/SyncTestBase.h"
#include "sync/TSyncOneThread.h"
#include "sync/TSyncThread.h"

namespace vantrel::test {
namespace {

class DownloadTest : public TSyncTestBase {
 protected:
  QString LastUpdate(const TSyncRunSetup &setup, const QString &unit) {
    const QStringList r = Info(setup)->ReadDataArray("SELECT lastupdate FROM updatetrks WHERE unit=?", 1, {unit});
    return r.value(0);
  }
};

TEST_F(DownloadTest, PassesAndBatchesFollowTheBatchRule) {
  struct Case {
    int tid, records;
    QList<int> batches;
    int passes;
  };
  const Case cases[] = {
      {21, 1234, {500, 500, 234}, 2},  // 1000 in the first pass, the 234 left fetched again
      {22, 500, {500}, 1},
      {23, 501, {500, 1}, 2},
      {24, 0, {}, 1},
  };
  for (const Case &c : cases) {
    const QString tid = QString::number(c.tid);
    Service->AddTracker({tid, "U" + tid, "V" + tid, "1", "1", c.records});
  }
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  const TRunLog log = RunSync(session, setup);
  ASSERT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
  for (const Case &c : cases) {
    const QString tid = QString::number(c.tid);
    SCOPED_TRACE(c.tid);
    EXPECT_EQ(log.Batches.value(c.tid), c.batches);
    EXPECT_EQ(log.LastUpdates.value(c.tid), c.passes);
    ExpectSameAsRemote(setup, tid);
    EXPECT_EQ(LastUpdate(setup, "U" + tid), c.records ? QString::number(1700000000 + c.records * 30) : "0");
    EXPECT_EQ(Info(setup)->ReadAll("SELECT * FROM updatetrks WHERE unit=?", {"U" + tid}).size(), 1u);
    EXPECT_EQ(log.Statuses.value(c.tid).last(), ssFinished);
    EXPECT_TRUE(log.Failures.isEmpty());
  }
  // The record database writes through a write-ahead log on a local disk.
  auto db = TConnection::Sqlite(RecordFile(setup, "21"));
  EXPECT_EQ(db->ReadDataArray("PRAGMA journal_mode", 1).value(0), "wal");
  // New remote rows arrive: the next run fetches only those.
  Service->AddRecords("22", 501, 620);
  TSyncSession again;
  const TRunLog second = RunSync(again, setup, {"22"});
  EXPECT_EQ(second.Batches.value(22), QList<int>({120}));
  ExpectSameAsRemote(setup, "22");
}

TEST_F(DownloadTest, ResumesAfterNewerRecordsHeldInAnEarlierDataFolder) {
  Service->AddTracker({"31", "U31", "Archive", "1", "1", 150});
  // Data folder 1 (listed first) already holds records 1..100 of the tracker.
  const QString archive = Schemas::RecordDatabasePath(Schemas::AccountFolder(Home->DataFolder(1), Service->Udbs("1")),
                                                      Service->Tdbs("31"));
  QDir().mkpath(QFileInfo(archive).absolutePath());
  {
    auto db = OpenRecordDatabase(archive);
    auto insert = db->Prepare(BatchInsertSql(1));
    const auto rows = Service->RemoteRecords("31");
    for (int i = 0; i < 100; ++i) {
      TParams p;
      for (const QString &v : rows[i]) p << v;
      insert->Execute(p);
    }
  }
  Home->AddDataFolder(2);  // the current folder, written from now on
  const TSyncRunSetup setup = SignIn(1);
  ASSERT_TRUE(setup.AccountPath.startsWith(Home->DataFolder(2)));
  EXPECT_EQ(ResumePoint(setup.DataFolders, Service->Udbs("1"), Service->Tdbs("31")), 100);
  TSyncSession session;
  const TRunLog log = RunSync(session, setup);
  ASSERT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
  const auto current = TProgramHome::LocalRecords(RecordFile(setup, "31"));
  ASSERT_EQ(current.size(), 50u);
  EXPECT_EQ(current.front()[0], "101");
  EXPECT_EQ(current.back()[0], "150");
  EXPECT_EQ(TProgramHome::LocalRecords(archive).size(), 100u);  // the archive is only read
}

TEST_F(DownloadTest, StopBetweenBatchesKeepsEarlierBatchesAndTheNextRunCompletes) {
  Service->AddTracker({"41", "U41", "Stopper", "1", "1", 3000});
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  // Asked to stop right after the first batch commits, on the worker's own thread.
  const TRunLog log = RunSync(session, setup, {}, [](TSyncSession &s, int, qint64) { s.RequestStop(); });
  EXPECT_EQ(log.Outcome, soStopped);
  EXPECT_EQ(log.Batches.value(41), QList<int>({500}));
  EXPECT_EQ(log.LastUpdates.value(41), 1);  // the interrupted pass still records its newest time
  EXPECT_EQ(log.Statuses.value(41).last(), ssFinished);
  EXPECT_EQ(log.FinalRunning, 0);
  const auto stored = TProgramHome::LocalRecords(RecordFile(setup, "41"));
  ASSERT_EQ(stored.size(), 500u);
  EXPECT_EQ(stored.back()[0], "500");
  EXPECT_EQ(LastUpdate(setup, "U41"), QString::number(1700000000 + 500 * 30));

  TSyncSession again;
  const TRunLog rest = RunSync(again, setup);
  EXPECT_EQ(rest.Outcome, soCompleted);
  ExpectSameAsRemote(setup, "41");
  EXPECT_EQ(Integrity(RecordFile(setup, "41")), "ok");
}

TEST_F(DownloadTest, QueueLengthChoosesHowManyDownloadsRunAtOnce) {
  QStringList ids;
  for (int i = 100; i < 150; ++i) {
    Service->AddTracker({QString::number(i), "U" + QString::number(i), "V" + QString::number(i), "1", "1", 3});
    ids << QString::number(i);
  }
  const TSyncRunSetup setup = SignIn(1);
  for (const auto &[length, limit] : {std::pair{24, 3}, {25, 5}, {50, 10}}) {
    SCOPED_TRACE(length);
    EXPECT_EQ(ConcurrencyLimit(length), limit);
    TSyncSession session;
    const TRunLog log = RunSync(session, setup, ids.mid(0, length));
    EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
    EXPECT_EQ(log.Limit, limit);
    EXPECT_LE(log.MaxRunning, limit);
    EXPECT_EQ(log.Statuses.size(), length);
    EXPECT_EQ(log.FinalRunning, 0);
    EXPECT_TRUE(log.Failures.isEmpty());
    EXPECT_EQ(Info(setup)->ReadAll("SELECT * FROM updatetrks").size(), static_cast<size_t>(length));
  }
  // An empty id ends the starting of downloads where it stands.
  TSyncSession session;
  const TRunLog log = RunSync(session, setup, {"100", "101", "", "102"});
  EXPECT_EQ(log.Outcome, soCompleted);
  EXPECT_EQ(log.Statuses.keys(), QList<int>({100, 101}));
}

TEST_F(DownloadTest, ATrackerQueuedTwiceIsDownloadedByOneWorker) {
  // The list shows a tracker once per matching collection, so its id can be
  // queued twice; two workers on one record database would store every record twice.
  Service->AddTracker({"61", "U61", "Twice", "1", "1", 1234});
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  const TRunLog log = RunSync(session, setup, {"61", "61"});
  EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
  EXPECT_EQ(log.Statuses.value(61).count(ssStarted), 1);
  EXPECT_EQ(log.Batches.value(61), QList<int>({500, 500, 234}));
  ExpectSameAsRemote(setup, "61");
}

TEST_F(DownloadTest, ABatchNotBeginningAboveTheStoredRecordsIsRefused) {
  // Another writer (which the run lock keeps away) stores a newer record
  // between two batches: the next batch would begin below it and is refused whole.
  Service->AddTracker({"42", "U42", "Intruder", "1", "1", 1234});
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  const TRunLog log = RunSync(session, setup, {}, [&](TSyncSession &, int, qint64) {
    auto other = TConnection::Sqlite(RecordFile(setup, "42"));
    if (other->ReadDataArray("SELECT count(*) FROM gps_Track", 1).value(0) == "500")
      other->InsertData("INSERT INTO gps_Track VALUES (null,'900','1','0','0','0','0','0','','0')");
  });
  EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
  EXPECT_EQ(log.Batches.value(42), QList<int>({500}));
  EXPECT_TRUE(log.Failures.value(42).contains("Records up to 900 are stored already")) << log.Failures.value(42).toStdString();
  EXPECT_EQ(log.Statuses.value(42).last(), ssStopped);
  const QStringList ids = Column(TProgramHome::LocalRecords(RecordFile(setup, "42")));
  ASSERT_EQ(ids.size(), 501);
  EXPECT_EQ(ids[499], "500");
  EXPECT_EQ(ids[500], "900");
  EXPECT_EQ(Integrity(RecordFile(setup, "42")), "ok");
}

TEST_F(DownloadTest, InformationWritesWaitForALockHeldElsewhere) {
  for (int i = 81; i <= 83; ++i)
    Service->AddTracker({QString::number(i), "U" + QString::number(i), "W" + QString::number(i), "1", "1", 1100});
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  std::atomic<bool> taken{false};
  std::thread holder;
  // Another program holds the information database's write lock for longer
  // than a connection's usual wait, just as the workers want to record their passes.
  const TRunLog log = RunSync(session, setup, {}, [&](TSyncSession &, int, qint64) {
    if (taken.exchange(true)) return;
    auto other = TConnection::Sqlite(Schemas::InfoDatabasePath(setup.AccountPath));
    other->InsertData("BEGIN IMMEDIATE");
    holder = std::thread([db = std::move(other)] {
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      db->InsertData("COMMIT");
    });
  });
  if (holder.joinable()) holder.join();
  EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
  EXPECT_TRUE(log.Failures.isEmpty()) << log.Failures.first().toStdString();
  for (int i = 81; i <= 83; ++i) {
    EXPECT_EQ(log.LastUpdates.value(i), 2);
    EXPECT_EQ(LastUpdate(setup, "U" + QString::number(i)), QString::number(1700000000 + 1100 * 30));
    ExpectSameAsRemote(setup, QString::number(i));
  }
}

TEST_F(DownloadTest, ARecordHostGoingAwayEndsTheRunWithEveryWorkerGone) {
  Service->AddLockableHost("2");
  for (int i = 51; i <= 56; ++i)
    Service->AddTracker({QString::number(i), "U" + QString::number(i), "Gone" + QString::number(i), "1", "2", 1200});
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  std::atomic<bool> locked{false};
  const TRunLog log = RunSync(session, setup, {}, [&](TSyncSession &, int, qint64) {
    if (!locked.exchange(true)) Service->LockHost();
  });
  EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
  EXPECT_EQ(log.FinalRunning, 0);
  EXPECT_FALSE(log.Failures.isEmpty());
  for (int id : log.Failures.keys()) EXPECT_EQ(log.Statuses.value(id).last(), ssStopped);
  for (int i = 51; i <= 56; ++i) {
    const QString file = RecordFile(setup, QString::number(i));
    EXPECT_EQ(Integrity(file), "ok");
    // Whatever was stored is a gap-free start of the remote records.
    const auto stored = TProgramHome::LocalRecords(file);
    for (size_t k = 0; k < stored.size(); ++k) ASSERT_EQ(stored[k][0], QString::number(k + 1));
  }
}

}  // namespace
}  // namespace vantrel::test
