// Local storage faults in the user's words: each names the file and its
// cause, and none carries the SQL or the engine's text.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "storage/StorageErrors.h"
#include "support/DamagedFiles.h"
#include "support/TestSupport.h"

using namespace vantrel;
using namespace vantrel::test;

namespace {

// A record-sized table spread over many pages.
void WriteRows(const QString &path, int rows) {
  // The connection lives only in this function, so callers spoil or lock a file that nothing here
  // still has open.
  auto db = TConnection::Sqlite(path);
  db->InsertData("create table t (id integer primary key, v text)");
  db->InsertData("create index tv on t (v)");
  // One transaction for the whole loop. Without it SQLite would commit each insert separately,
  // which is slow for 3000 rows.
  db->InsertData("BEGIN");
  auto insert = db->Prepare("insert into t (v) values (?)");
  // "row 0 " is 6 characters, repeated to 48. Each text is stored twice, in the table and in its
  // index, so 3000 rows fill many pages.
  for (int i = 0; i < rows; ++i) insert->Execute({QString("row %1 ").arg(i).repeated(8)});
  db->InsertData("END");
}

// The fault and message a full read and a write of the file give.
struct TSeen {
  TStorageFault fault = TStorageFault::sfOther;
  QString message;
  // Stays false when every statement succeeds. Tests assert it first, since the other two fields
  // then hold only defaults.
  bool thrown = false;
};
TSeen ReadAndWrite(const QString &path) {
  try {
    auto db = TConnection::Sqlite(path);
    db->ReadAll("select id, v from t");               // every page of the table
    // The index holds v and the row id, so SQLite can answer from it alone and damage there shows
    // up too.
    db->ReadAll("select id, v from t order by v");  // and of its index
    // 8000 characters do not fit in one 4096-byte page, so the insert needs new space. It comes
    // last because a full, read-only or locked file can still be read.
    db->InsertData("insert into t (v) values (?)", {QString("more").repeated(2000)});
  } catch (const EStorageError &e) {
    return {e.Fault(), e.Message(), true};
  }
  return {};
}

void ExpectPlainWords(const QString &message) {
  // Case is ignored, so "SQL" also catches "sqlite".
  for (const char *engine : {"select", "insert", "malformed", "SQL", "[", "disk I/O"})
    EXPECT_FALSE(message.contains(QLatin1String(engine), Qt::CaseInsensitive)) << message.toStdString();
}

}  // namespace

TEST(StorageErrors, DamagedAndForeignFilesAreNamedWithTheirCause) {
  struct Case {
    const char *what;
    std::function<void(const QString &)> spoil;
    TStorageFault fault;
    QString words;  // after the file name
  };
  const Case cases[] = {
      {"truncated to half", TruncateToHalf, TStorageFault::sfDamaged, " is damaged"},
      {"a page overwritten in the middle", OverwriteMiddlePage, TStorageFault::sfDamaged, " is damaged"},
      {"not a database",
       [](const QString &p) {
         // 20 bytes times 400 give 8000 bytes with no SQLite header. An emptied file would not do,
         // because SQLite takes that for a new database.
         QFile f(p);
         f.open(QIODevice::WriteOnly | QIODevice::Truncate);
         f.write(QByteArray("[central]\nkeytext=x\n").repeated(400));
       },
       TStorageFault::sfNotADatabase, " is not a database"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("trk_1");
    // The table must span many pages for the damage to miss the header: a file of 600000 bytes is
    // hit in page 73, at byte 299008.
    WriteRows(path, 3000);
    c.spoil(path);
    const TSeen seen = ReadAndWrite(path);
    // A failed ASSERT ends the whole test, so later cases do not run.
    ASSERT_TRUE(seen.thrown);
    EXPECT_EQ(seen.fault, c.fault);
    EXPECT_EQ(seen.message, path + c.words);
    ExpectPlainWords(seen.message);
  }
}

TEST(StorageErrors, AFullOrReadOnlyDiskIsNamed) {
  struct Case {
    const char *what;
    std::function<void(TSmallDisk &)> spoil;
    TStorageFault fault;
    QString before, after;  // the message around the file name
  };
  const Case cases[] = {
      {"full", [](TSmallDisk &d) { d.Fill(); }, TStorageFault::sfDiskFull, "the disk holding ", " is full (0 MB free)"},
      {"read-only",
       [](TSmallDisk &d) {
         // The remount keeps the files already written. A failed ASSERT here leaves only the
         // lambda, not the test.
         ASSERT_EQ(::mount("tmpfs", QFile::encodeName(d.Path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
       },
       TStorageFault::sfReadOnly, "", " is read-only"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Each case mounts its own disk, unmounted at the end of the loop body, so neither the filler
    // nor the read-only flag reaches the next case.
    TSmallDisk disk(512);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Reason().toStdString();
    const QString path = disk.Path() + "/trk_1";
    // 50 rows and their index fit in 512 KB, so the fault comes from the spoiling step and not
    // from this setup.
    WriteRows(path, 50);
    c.spoil(disk);
    const TSeen seen = ReadAndWrite(path);
    ASSERT_TRUE(seen.thrown);
    EXPECT_EQ(seen.fault, c.fault);
    EXPECT_EQ(seen.message, c.before + path + c.after);
    ExpectPlainWords(seen.message);
  }
}

TEST(StorageErrors, ALockHeldByAnotherProcessNamesIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath("info");
  WriteRows(path, 10);
  int ready[2], release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  // No SQLite connection is open at this point. One must not be carried across a fork, so parent
  // and child each open their own.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other process: takes the write lock and holds it until told.
    auto db = TConnection::Sqlite(path);
    // IMMEDIATE takes the write lock at once. The transaction is never committed, because the
    // child leaves through _exit.
    db->InsertData("BEGIN IMMEDIATE");
    db->InsertData("insert into t (v) values ('held')");
    char c = 1;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(release[0], &c, 1);
    ::_exit(0);
  }
  char c;
  // Blocks until the child reports that it holds the lock. Without this the parent's insert could
  // run first and succeed.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  // The result is kept and checked only after the child has been released and reaped, so a failed
  // check leaves no process behind.
  const TSeen seen = ReadAndWrite(path);
  (void)!::write(release[1], &c, 1);
  ::waitpid(child, nullptr, 0);
  ASSERT_TRUE(seen.thrown);
  EXPECT_EQ(seen.fault, TStorageFault::sfLocked);
  EXPECT_EQ(seen.message, path + " is locked by process " + QString::number(child));
}

TEST(StorageErrors, FileSystemFaults) {
  struct Case {
    int errnum;
    TStorageFault fault;
    QString message;
  };
  const Case cases[] = {
      {ENOSPC, TStorageFault::sfDiskFull, "the disk holding /nonexistent/acc is full (0 MB free)"},
      {EROFS, TStorageFault::sfReadOnly, "/nonexistent/acc is read-only"},
      {EACCES, TStorageFault::sfOther, "/nonexistent/acc cannot be created (Permission denied)"},
  };
  for (const Case &c : cases) {
    // The path need not exist: the full-disk message then reports 0 MB. The word "created" shows
    // up only in the sfOther message.
    const EStorageError e = FileSystemError(c.errnum, "/nonexistent/acc", "created");
    EXPECT_EQ(e.Fault(), c.fault);
    EXPECT_EQ(e.Message(), c.message);
    EXPECT_EQ(e.File(), "/nonexistent/acc");
  }
}
