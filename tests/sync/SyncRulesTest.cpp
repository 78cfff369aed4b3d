// Rules of synchronisation that need no server: the guard's thresholds,
// account dates, the privilege queries, the batch statement and the
// journal-mode choice, and the run lock's empty lock files.
#include <sys/file.h>

#include <QFile>
#include <QTemporaryDir>

#include "storage/TConnection.h"
#include "sync/SyncDatabases.h"
#include "sync/SyncGuard.h"
#include "sync/TSyncOneThread.h"
#include "sync/TSyncRunLock.h"
#include "sync/TSyncThread.h"
#include "support/TestSupport.h"

namespace vantrel::test {
namespace {

TEST(SyncRules, GuardThresholds) {
  struct Case {
    bool present;
    double freeMB, sizeMB, limitMB;
    TGuardVerdict verdict;
  };
  // Each row isolates one rule: the first has ample space, so only the absent folder or account
  // can block it. In the last, 4200 MB is 4404019200 bytes, more than 32 bits can hold.
  const Case cases[] = {
      {false, 5000, 0, 250, TGuardVerdict::gvNoFolderOrAccount},
      {true, 200.0, 0, 250, TGuardVerdict::gvDiskFull},  // exactly 200 MB free blocks
      {true, 200.1, 0, 250, TGuardVerdict::gvAble},
      {true, 5000, 250.0, 250, TGuardVerdict::gvSizeLimit},  // at the limit blocks
      {true, 5000, 249.9, 250, TGuardVerdict::gvAble},
      {true, 50000, 4200.0, 10000, TGuardVerdict::gvAble},  // above 4 GB counted right
  };
  for (const Case &c : cases) EXPECT_EQ(GuardVerdict(c.present, c.freeMB, c.sizeMB, c.limitMB), c.verdict) << c.freeMB;
  // 104857 bytes are just under a tenth of a megabyte, so the value must be rounded to 200.1;
  // cutting it off would give 200.0.
  EXPECT_EQ(MegabytesOneDecimal(int64_t(200) * 1048576 + 104857), 200.1);
  // The cast on the first factor makes the product 64-bit; 5368709120 would overflow an int.
  EXPECT_EQ(MegabytesOneDecimal(int64_t(5) * 1024 * 1048576), 5120.0);
}

TEST(SyncRules, FolderSizeSkipsDotFoldersAndCountsSubfolders) {
  QTemporaryDir dir;
  // Parent folders are created first because opening a file does not create them. The file closes
  // when the lambda returns, so its bytes are written out before the size is taken. A failed
  // ASSERT leaves only the lambda, not the test.
  auto write = [&](const QString &name, int bytes) {
    QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(bytes, 'x'));
  };
  write("a", 100);
  write("sub/b", 250);
  write("sub/deeper/c", 50);
  write(".hidden/d", 1000);
  // 100 + 250 + 50; the 1000 bytes under .hidden are left out.
  EXPECT_EQ(FolderSize(dir.path()), 400);
  EXPECT_EQ(FolderSize(dir.filePath("missing")), 0);
}

TEST(SyncRules, AccountValidity) {
  const QDateTime now(QDate(2026, 3, 5), QTime(10, 0));
  // The baseline is valid and sets no expiry date, so an empty date means no expiry. Each case
  // changes a fresh copy, so one change cannot affect the next.
  TActiveUser good;
  good.name = "ann";
  good.pass = "d1";
  good.active = "1";
  good.cmpactive = "1";
  struct Case {
    const char *what;
    std::function<void(TActiveUser &)> change;
    bool valid;
  };
  // Day and month are chosen so that a swap flips the result: "3/5/2026" read month first would be
  // today and refused, while "5/3/2026" would be 3 May and accepted. The expiry day itself already
  // counts as expired, and leading zeros are optional.
  const Case cases[] = {
      {"valid", [](TActiveUser &) {}, true},
      {"expires today (5 March, day first)", [](TActiveUser &u) { u.expiredate = "5/3/2026"; }, false},
      {"expires tomorrow", [](TActiveUser &u) { u.expiredate = "06/03/2026"; }, true},
      {"3 May is still ahead", [](TActiveUser &u) { u.cmpexpiredate = "3/5/2026"; }, true},
      {"company expired", [](TActiveUser &u) { u.cmpexpiredate = "4/3/2026"; }, false},
      {"inactive user", [](TActiveUser &u) { u.active = "0"; }, false},
      {"inactive company", [](TActiveUser &u) { u.cmpactive = ""; }, false},
      {"other name", [](TActiveUser &u) { u.name = "Ann"; }, false},
      {"other digest", [](TActiveUser &u) { u.pass = "d2"; }, false},
  };
  for (const Case &c : cases) {
    TActiveUser u = good;
    c.change(u);
    EXPECT_EQ(ValidateAccount(u, "ann", "d1", now).Valid, c.valid) << c.what;
  }
}

TEST(SyncRules, UserQueriesBindTheUserIdAndRefuseOtherPrivileges) {
  // Pairs a privilege with its number of placeholders. The reported count must equal the question
  // marks in the statement, or the caller would bind too few or too many values.
  const std::pair<const char *, int> cases[] = {{"1", 0}, {"2", 4}, {"3", 3}, {"4", 1}};
  for (const auto &[priv, bound] : cases) {
    // Starts at a value no case expects, so a count that is never set fails the check.
    int n = -1;
    const QString sql = UsersQueryFor(priv, &n);
    EXPECT_EQ(n, bound) << priv;
    EXPECT_EQ(sql.count('?'), bound) << priv;
    EXPECT_TRUE(sql.contains("order by uid")) << priv;
  }
  // An empty statement is how an unknown or empty privilege is refused.
  EXPECT_TRUE(UsersQueryFor("5").isEmpty());
  EXPECT_TRUE(UsersQueryFor("").isEmpty());
}

TEST(SyncRules, BatchStatementKeepsIdenticalRows) {
  // One SELECT per row and nine placeholders in each, one for each column.
  EXPECT_EQ(BatchInsertSql(BatchRows).count("SELECT"), BatchRows);
  EXPECT_EQ(BatchInsertSql(BatchRows).count('?'), BatchRows * 9);
  // Two identical records stay two rows.
  QTemporaryDir dir;
  auto db = OpenRecordDatabase(dir.filePath("t1"));
  const std::vector<std::string_view> row = {"7", "100", "1.5", "2.5", "0", "0", "9", "ign='1'", "0"};
  std::vector<std::string_view> two = row;
  two.insert(two.end(), row.begin(), row.end());
  // Two rows need 18 values, passed as one flat list, row after row.
  db->Prepare(BatchInsertSql(2))->ExecuteText(two);
  const auto rows = db->ReadAll("SELECT gm_id,gm_data FROM gps_Track");
  // Combining the rows with a plain UNION would merge equal ones and leave a single row here.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][1], "ign='1'");
}

TEST(SyncRules, NumbersCompareAsSqliteCastsThem) {
  // Leading spaces and a sign are accepted, reading stops at the first character that is no digit,
  // text without digits gives 0, and values out of range clamp to the 64-bit limits.
  const std::pair<const char *, int64_t> cases[] = {
      {"1700000000", 1700000000}, {" 42", 42}, {"-7", -7}, {"+8", 8}, {"12abc", 12},
      {"", 0}, {"abc", 0}, {"99999999999999999999999", INT64_MAX}, {"-99999999999999999999999", INT64_MIN}};
  for (const auto &[text, value] : cases) EXPECT_EQ(SqlInteger(text), value) << text;
}

TEST(SyncRules, NetworkFileSystemsKeepTheRollbackJournal) {
  // Write-ahead logging needs memory shared between the processes using the database, which does
  // not work across a network file system.
  for (long nfs : {0x6969L, 0xFF534D42L, 0xFE534D42L, 0x65735546L}) EXPECT_TRUE(IsNetworkFileSystem(nfs)) << nfs;
  for (long local : {0xEF53L /* ext4 */, 0x01021994L /* tmpfs */, 0x9123683EL /* btrfs */, 0x58465342L /* xfs */})
    EXPECT_FALSE(IsNetworkFileSystem(local)) << local;
  QTemporaryDir dir;
  auto db = OpenRecordDatabase(dir.filePath("t2"));
  EXPECT_EQ(db->ReadDataArray("PRAGMA journal_mode", 1).value(0), "wal");
  // Unlike WAL mode, this setting is not stored in the database file, so it must be read on the
  // connection that was just opened.
  EXPECT_EQ(db->ReadDataArray("PRAGMA synchronous", 1).value(0), "1");  // NORMAL
}

// A run killed between creating its lock file and writing itself into it
// leaves an empty file: taken over unless a live run still holds the file.
TEST(SyncRules, AnEmptyLockFileIsTakenOverOnlyWhenNoRunHoldsIt) {
  QTemporaryDir dir;
  QFile empty(TSyncRunLock::FileNameIn(dir.path()));
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  // The lock belongs to this open file, so a second open of the same file conflicts with it even
  // within one process.
  ASSERT_EQ(::flock(empty.handle(), LOCK_EX | LOCK_NB), 0);  // a run that is still writing itself in
  {
    TSyncRunLock lock(dir.path());
    EXPECT_THROW(lock.Acquire(), ESyncBusy);
  }
  // The refused attempt must leave the other run's file in place, also after its own lock object
  // is destroyed.
  ASSERT_TRUE(QFileInfo::exists(empty.fileName()));
  // Closing drops the native lock but leaves the empty file behind, so the next Acquire has to go
  // by the lock, not by the file's existence.
  empty.close();  // the run is gone: the native lock with it
  TSyncRunLock lock(dir.path());
  EXPECT_NO_THROW(lock.Acquire());
  // The first lock is still in scope and held, so a second one on the same folder must be refused.
  TSyncRunLock second(dir.path());
  EXPECT_THROW(second.Acquire(), ESyncBusy);
}

}  // namespace
}  // namespace vantrel::test
