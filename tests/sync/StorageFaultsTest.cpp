// Local storage faults during synchronisation: a fault of one tracker's
// record file is that tracker's alone, a damaged file is set aside and
// downloaded afresh, and a full disk is said in a user's words.
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <atomic>
#include <functional>
#include <mutex>

#include "sync/SyncTestBase.h"
#include "support/DamagedFiles.h"

namespace vantrel::test {
namespace {

// FSetup outlives the single run: the first FirstRun signs in, and later calls in the same test go
// on with that account and its folder.
class StorageFaultsTest : public TSyncTestBase {
 protected:
  // Three trackers of the master (base, base + 1, base + 2), downloaded once.
  QStringList FirstRun(int base) {
    QStringList tids;
    for (int i = 0; i < 3; ++i) {
      const QString tid = QString::number(base + i);
      // Records 1 to 1200 exist after this, so the tests add further ones from 1201 on.
      Service->AddTracker({tid, "U" + tid, "S" + tid, "1", "1", 1200});
      tids << tid;
    }
    if (FSetup.AccountDb.isEmpty()) FSetup = SignIn(1);
    TSyncSession session;
    // The ids are passed explicitly because an empty list would mean every known tracker,
    // including those spoilt in earlier rounds of the same test.
    const TRunLog log = RunSync(session, FSetup, tids);
    EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
    EXPECT_TRUE(log.Failures.isEmpty());
    return tids;
  }
  static QByteArray Digest(const QString &file) {
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
  }
  // Files set aside beside the record file.
  static QStringList SetAside(const QString &file) {
    // The pattern is the record file's own name plus the suffix, so files set aside for
    // neighbouring trackers in the folder are not counted.
    const QFileInfo info(file);
    return info.dir().entryList({info.fileName() + ".damaged-*"}, QDir::Files);
  }
  TSyncRunSetup FSetup;
};

struct TSpoil {
  const char *what;
  std::function<void(const QString &)> spoil;
};
// Each entry gets the path of an existing record database and leaves something unusable there;
// both tests below go through the whole table.
const TSpoil Spoils[] = {
    {"truncated to half", TruncateToHalf},
    {"a page overwritten in the middle", OverwriteMiddlePage},
    {"a folder in its place",
     [](const QString &file) {
       // The file has to go before a folder can take its name, and its write-ahead log and
       // shared-memory files go with it so that nothing of the old database stays behind.
       QFile::remove(file);
       QFile::remove(file + "-wal");
       QFile::remove(file + "-shm");
       QDir().mkdir(file);
     }},
};

TEST_F(StorageFaultsTest, ARunOfOtherTrackersNeverTouchesASpoiltFile) {
  int base = 100;
  for (const TSpoil &s : Spoils) {
    SCOPED_TRACE(s.what);
    // Every kind of damage gets fresh trackers: 110 to 112, then 120 to 122, then 130 to 132. No
    // round inherits the damage of the one before.
    const QStringList tids = FirstRun(base += 10);
    const QString spoilt = RecordFile(FSetup, tids[0]);
    s.spoil(spoilt);
    // A folder has no content to digest, so in that round the comparison after the run is skipped
    // and only the check for files set aside applies.
    const QByteArray before = QFileInfo(spoilt).isFile() ? Digest(spoilt) : QByteArray();
    Service->AddRecords(tids[1], 1201, 1300);
    TSyncSession session;
    const TRunLog log = RunSync(session, FSetup, {tids[1]});
    EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
    EXPECT_TRUE(log.Failures.isEmpty()) << log.Failures.value(tids[1].toInt()).toStdString();
    ExpectSameAsRemote(FSetup, tids[1]);
    if (QFileInfo(spoilt).isFile()) {
      EXPECT_EQ(Digest(spoilt), before);
    }
    EXPECT_TRUE(SetAside(spoilt).isEmpty());
  }
}

TEST_F(StorageFaultsTest, ADamagedFileIsSetAsideAndDownloadedAfreshWhileTheOthersGoOn) {
  int base = 200;
  for (const TSpoil &s : Spoils) {
    SCOPED_TRACE(s.what);
    // A folder in the file's place is no damage a download mends: that tracker fails, naming it.
    const bool mendable = QString(s.what) != "a folder in its place";
    const QStringList tids = FirstRun(base += 10);
    const QString spoilt = RecordFile(FSetup, tids[0]);
    s.spoil(spoilt);
    // All three trackers get 60 new records, so the run has something to fetch for the healthy
    // ones as well as for the spoilt one.
    for (const QString &tid : tids) Service->AddRecords(tid, 1201, 1260);
    TSyncSession session;
    std::mutex lock;
    QMap<int, QString> told;
    // Without a receiver object the lambda runs on whichever thread emits the signal, hence the
    // lock around the map. The map is read only after RunSync has returned.
    QObject::connect(&session, &TSyncSession::RecordFileSetAside, [&](int id, const QString &message) {
      std::lock_guard g(lock);
      told[id] = message;
    });
    const TRunLog log = RunSync(session, FSetup, tids);
    EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
    for (const QString &tid : tids.mid(1)) {
      EXPECT_EQ(log.Statuses.value(tid.toInt()).last(), ssFinished);
      ExpectSameAsRemote(FSetup, tid);
    }
    const int id = tids[0].toInt();
    if (mendable) {
      EXPECT_TRUE(log.Failures.isEmpty()) << log.Failures.value(id).toStdString();
      // A mended tracker ends in its own status, not in ssFinished, and must hold all 1260 records
      // again, not just the 60 new ones.
      EXPECT_EQ(log.Statuses.value(id).last(), ssRepaired);
      ExpectSameAsRemote(FSetup, tids[0]);
      EXPECT_EQ(Integrity(spoilt), "ok");
      const QStringList aside = SetAside(spoilt);
      ASSERT_EQ(aside.size(), 1);
      EXPECT_TRUE(QRegularExpression(R"(\.damaged-\d{8}-\d{6}$)").match(aside[0]).hasMatch()) << aside[0].toStdString();
      EXPECT_EQ(told.value(id), spoilt + " is damaged: set aside as " + QFileInfo(spoilt).dir().filePath(aside[0]) +
                                    ", downloading it afresh");
    } else {
      // The failure stays with this tracker: the run as a whole still counts as completed, and
      // nothing is reported as set aside.
      EXPECT_EQ(log.Statuses.value(id).last(), ssStopped);
      EXPECT_TRUE(log.Failures.value(id).startsWith(spoilt + " cannot be opened")) << log.Failures.value(id).toStdString();
      EXPECT_TRUE(told.isEmpty());
    }
  }
}

TEST_F(StorageFaultsTest, AFullDiskIsSaidInUserWordsNamingTheFile) {
  // The small disk takes the place of the data folder before sign-in, so the account folder and
  // its databases are created on it. Where it cannot be mounted the test is skipped with the
  // reason.
  TSmallDisk disk(3072, Home->DataFolder(1));
  if (!disk.Mounted()) GTEST_SKIP() << disk.Reason().toStdString();
  // At 500 records a batch, 30000 records make 60 batches per tracker, so plenty is left to write
  // when the first batch fills the disk.
  for (const char *tid : {"41", "42", "43"}) Service->AddTracker({tid, QString("U") + tid, QString("F") + tid, "1", "1", 30000});
  const TSyncRunSetup setup = SignIn(1);
  TSyncSession session;
  std::atomic<bool> filled{false};
  // The disk fills up once the lists are stored and the downloads write.
  const TRunLog log = RunSync(session, setup, {}, [&](TSyncSession &, int, qint64) {
    // Several workers may report a batch at the same moment; the exchange lets exactly one of them
    // fill the disk.
    if (!filled.exchange(true)) disk.Fill();
  });
  EXPECT_EQ(log.Outcome, soCompleted) << log.Message.toStdString();
  ASSERT_FALSE(log.Failures.isEmpty());
  // The path is escaped because it is matched literally, and the pattern is anchored at both ends
  // so that no database error text can be tacked on to the message.
  const QRegularExpression full("^the disk holding " + QRegularExpression::escape(setup.AccountPath) +
                                R"(/\S+ is full \(0 MB free\)$)");
  for (const QString &message : log.Failures) EXPECT_TRUE(full.match(message).hasMatch()) << message.toStdString();
}

}  // namespace
}  // namespace vantrel::test
