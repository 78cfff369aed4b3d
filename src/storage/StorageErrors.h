#pragma once
// The one translation of local storage failures into a user's words. Every
// message names the file and says what is wrong with it ("the disk holding …
// is full (N MB free)", "… is damaged"); the engine's own text and the SQL
// that met the fault go to the log (category "vantrel.storage"), never into
// the message.
#include <QLoggingCategory>
#include <QString>

#include "storage/TConnection.h"

Q_DECLARE_LOGGING_CATEGORY(StorageLog)

namespace vantrel {

enum class TStorageFault {
  sfOther,         // none of the kinds below: the engine's failure, in general words
  sfDiskFull,      // no space left on the disk holding the file
  sfReadOnly,      // the file or its medium cannot be written
  sfDamaged,       // the file's pages are inconsistent (malformed, truncated)
  sfNotADatabase,  // the file is not a database at all
  sfLocked,        // another connection holds the file's lock
  sfCannotOpen,    // missing, not permitted, or its folder cannot be reached
  sfIoError        // reading or writing failed for another reason
};

// A failure of a local database file, its message already in user words.
class EStorageError : public EDatabaseError {
 public:
  EStorageError(TStorageFault fault, const QString &file, const QString &message)
      : EDatabaseError(message), FFault(fault), FFile(file) {}
  TStorageFault Fault() const { return FFault; }
  const QString &File() const { return FFile; }

 private:
  TStorageFault FFault;
  QString FFile;
};

// The kind of an SQLite result code (primary or extended), refined by the
// operating system's error number of the failed call when there is one
// (ENOSPC is a full disk even when SQLite calls it an I/O error).
TStorageFault StorageFaultOf(int sqliteCode, int systemErrno = 0);

// The user's words for a fault of file; a full disk says how much is free.
QString StorageFaultMessage(TStorageFault fault, const QString &file);

// Logs the engine's text and the SQL, then returns the error to throw.
EStorageError SqliteStorageError(int sqliteCode, int systemErrno, const QString &file, const QString &engineText,
                                 const QString &sql = {});

// A file-system call (mkdir, rename, open) that failed on path with errnum.
EStorageError FileSystemError(int errnum, const QString &path, const QString &action);

// The process holding a write lock on an SQLite file (its rollback-journal
// lock bytes or, in WAL mode, its -shm write lock), or 0 when none is found.
qint64 SqliteLockHolder(const QString &file);

}  // namespace vantrel
