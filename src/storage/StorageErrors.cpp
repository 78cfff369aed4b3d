#include "storage/StorageErrors.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

Q_LOGGING_CATEGORY(StorageLog, "vantrel.storage")

namespace vantrel {

namespace {

// Where SQLite keeps its locks (os_unix.c): the rollback journal's lock bytes
// start at 1 GiB in the database file; in WAL mode the writer's, the
// checkpointer's and the readers' locks are bytes 120 to 127 of the -shm file.
constexpr qint64 PendingByte = 0x40000000;
constexpr qint64 LockBytes = 512;
constexpr qint64 WalWriteLockByte = 120;
constexpr qint64 WalLastLockByte = 127;

// The process (other than this one) holding a lock on bytes [from, to] of
// path, a write lock preferred; 0 when none. Read from /proc/locks: probing
// with fcntl would need a descriptor of the file, and closing it would drop
// every lock this process holds on it.
qint64 LockHolder(const QString &path, qint64 from, qint64 to) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  const QString device = QStringLiteral("%1:%2:%3")
                             .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(static_cast<qulonglong>(st.st_ino));
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return 0;
  const qint64 self = ::getpid();
  qint64 reader = 0;
  for (const QByteArray &line : locks.readAll().split('\n')) {
    // "1: POSIX  ADVISORY  WRITE 1234 fe:00:733 1073741824 1073741824" (a "->" marks a waiter)
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 8 || f[1] == "->" || QString::fromLatin1(f[5]) != device) continue;
    const qint64 pid = f[4].toLongLong(), start = f[6].toLongLong();
    const qint64 end = f[7] == "EOF" ? std::numeric_limits<qint64>::max() : f[7].toLongLong();
    if (pid == self || end < from || start > to) continue;
    if (f[3] == "WRITE") return pid;
    if (!reader) reader = pid;
  }
  return reader;
}

// The folder a file lives in, for the free-space question (the file may not exist yet).
QString FolderOf(const QString &file) {
  const QFileInfo info(file);
  return info.isDir() ? info.absoluteFilePath() : info.absolutePath();
}

qint64 FreeMegabytes(const QString &file) {
  struct statvfs fs {};
  const QByteArray folder = QFile::encodeName(FolderOf(file));
  if (::statvfs(folder.constData(), &fs) != 0) return -1;
  return static_cast<qint64>(fs.f_bavail) * static_cast<qint64>(fs.f_frsize) / (1024 * 1024);
}

QString SystemText(int errnum) { return QString::fromLocal8Bit(std::strerror(errnum)); }

}  // namespace

TStorageFault StorageFaultOf(int sqliteCode, int systemErrno) {
  if (systemErrno == ENOSPC || systemErrno == EDQUOT) return TStorageFault::sfDiskFull;
  if (systemErrno == EROFS) return TStorageFault::sfReadOnly;
  switch (sqliteCode & 0xff) {
    case SQLITE_FULL:
      return TStorageFault::sfDiskFull;
    case SQLITE_READONLY:
      return TStorageFault::sfReadOnly;
    case SQLITE_CORRUPT:
      return TStorageFault::sfDamaged;
    case SQLITE_NOTADB:
      return TStorageFault::sfNotADatabase;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return TStorageFault::sfLocked;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
      return TStorageFault::sfCannotOpen;
    case SQLITE_IOERR:
      return TStorageFault::sfIoError;
    default:
      return TStorageFault::sfOther;
  }
}

QString StorageFaultMessage(TStorageFault fault, const QString &file) {
  switch (fault) {
    case TStorageFault::sfDiskFull:
      return QStringLiteral("the disk holding %1 is full (%2 MB free)").arg(file).arg(std::max<qint64>(0, FreeMegabytes(file)));
    case TStorageFault::sfReadOnly:
      return QStringLiteral("%1 is read-only").arg(file);
    case TStorageFault::sfDamaged:
      return QStringLiteral("%1 is damaged").arg(file);
    case TStorageFault::sfNotADatabase:
      return QStringLiteral("%1 is not a database").arg(file);
    case TStorageFault::sfLocked: {
      const qint64 pid = SqliteLockHolder(file);
      return pid > 0 ? QStringLiteral("%1 is locked by process %2").arg(file).arg(pid)
                     : QStringLiteral("%1 is locked by another program").arg(file);
    }
    case TStorageFault::sfCannotOpen:
      return QStringLiteral("%1 cannot be opened").arg(file);
    case TStorageFault::sfIoError:
      return QStringLiteral("%1 could not be read or written").arg(file);
    case TStorageFault::sfOther:
      break;
  }
  return QStringLiteral("%1 could not be used").arg(file);
}

EStorageError SqliteStorageError(int sqliteCode, int systemErrno, const QString &file, const QString &engineText,
                                 const QString &sql) {
  TStorageFault fault = StorageFaultOf(sqliteCode, systemErrno);
  // Some full disks surface as a plain I/O error (a -shm file that cannot
  // grow); the free space tells them apart.
  if (fault == TStorageFault::sfIoError && FreeMegabytes(file) == 0) fault = TStorageFault::sfDiskFull;
  qCWarning(StorageLog).noquote() << file << "- SQLite" << sqliteCode << engineText
                                  << (systemErrno ? "errno " + QString::number(systemErrno) : QString())
                                  << (sql.isEmpty() ? QString() : "[" + sql.left(200) + "]");
  QString message = StorageFaultMessage(fault, file);
  if (fault == TStorageFault::sfCannotOpen && systemErrno != 0) message += " (" + SystemText(systemErrno) + ")";
  // Faults of no storage kind (a statement the file's schema refuses) keep
  // the engine's words, which are all a user can pass on; the SQL stays in the log.
  if (fault == TStorageFault::sfOther) message += ": " + engineText;
  return EStorageError(fault, file, message);
}

EStorageError FileSystemError(int errnum, const QString &path, const QString &action) {
  const TStorageFault fault = StorageFaultOf(0, errnum);
  qCWarning(StorageLog).noquote() << path << "-" << action << "failed:" << SystemText(errnum);
  if (fault == TStorageFault::sfDiskFull || fault == TStorageFault::sfReadOnly)
    return EStorageError(fault, path, StorageFaultMessage(fault, path));
  return EStorageError(TStorageFault::sfOther, path,
                       QStringLiteral("%1 cannot be %2 (%3)").arg(path, action, SystemText(errnum)));
}

qint64 SqliteLockHolder(const QString &file) {
  if (const qint64 pid = LockHolder(file, PendingByte, PendingByte + LockBytes - 1)) return pid;
  return LockHolder(file + QStringLiteral("-shm"), WalWriteLockByte, WalLastLockByte);
}

}  // namespace vantrel
