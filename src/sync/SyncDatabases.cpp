#include "sync/SyncDatabases.h"

#include <sqlite3.h>
#include <sys/vfs.h>

#include <QDeadlineTimer>
#include <QFileInfo>
#include <thread>

#include "storage/Schemas.h"
#include "storage/StorageErrors.h"

namespace vantrel {

std::unique_ptr<TConnection> OpenWorkerSqlite(const QString &path) {
  auto db = TConnection::Sqlite(path);
  db->Connect(true);
  sqlite3_busy_timeout(db->SqliteHandle(), LocalLockWaitMs);
  return db;
}

std::mutex &InfoWriteLock() {
  static std::mutex lock;
  return lock;
}

namespace {
bool IsLockError(TConnection &db, const EDatabaseError &e) {
  const int code = sqlite3_errcode(db.SqliteHandle()) & 0xff;
  const auto *storage = dynamic_cast<const EStorageError *>(&e);
  return code == SQLITE_BUSY || code == SQLITE_LOCKED || (storage && storage->Fault() == TStorageFault::sfLocked);
}
}  // namespace

void ExecuteWriteRetrying(TConnection &db, const QString &sql, const TParams &params) {
  // The busy handler already waits; this loop covers the cases in which
  // SQLite reports a lock at once (a competing transaction upgrading its lock).
  const QDeadlineTimer deadline(LocalLockWaitMs);
  for (;;) {
    try {
      db.InsertData(sql, params);
      return;
    } catch (const EDatabaseError &e) {
      if (!IsLockError(db, e) || deadline.hasExpired()) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool IsNetworkFileSystem(long fsType) {
  switch (static_cast<unsigned long>(fsType) & 0xffffffffUL) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x65735546UL:  // FUSE (sshfs and other remote mounts)
    case 0x564C5F4EUL:  // NCP
    case 0x73757245UL:  // Coda
    case 0x5346414FUL:  // AFS
    case 0x01021997UL:  // 9P
      return true;
    default:
      return false;
  }
}

QString ConfigureRecordJournal(TConnection &db, const QString &path) {
  struct statfs fs {};
  const QByteArray folder = QFileInfo(path).absolutePath().toUtf8();
  const bool network = statfs(folder.constData(), &fs) == 0 && IsNetworkFileSystem(static_cast<long>(fs.f_type));
  QString mode;
  if (!network) {
    const QStringList row = db.ReadDataArray(QStringLiteral("PRAGMA journal_mode=WAL"), 1);
    mode = row.value(0).toLower();
  }
  if (mode == QLatin1String("wal")) {
    // A commit then costs no fsync; a batch lost to a power cut is fetched again by the next run.
    db.InsertData(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return mode;
  }
  // No shared-memory log here: the rollback journal with full syncs.
  const QStringList row = db.ReadDataArray(QStringLiteral("PRAGMA journal_mode=DELETE"), 1);
  db.InsertData(QStringLiteral("PRAGMA synchronous=FULL"));
  return row.value(0).toLower();
}

std::unique_ptr<TConnection> OpenRecordDatabase(const QString &path) {
  auto db = OpenWorkerSqlite(path);
  ConfigureRecordJournal(*db, path);
  db->InsertData(Schemas::CreateGpsTrack);
  db->InsertData(Schemas::CreateGmIndex);
  return db;
}

}  // namespace vantrel
