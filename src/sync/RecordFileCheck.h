#pragma once
// Damaged record files: found cheaply before a run writes into them, set
// aside (renamed with a time stamp, never deleted) and downloaded afresh.
// Everything in a record file came from the service, so a fresh download
// restores it; the set-aside copy stays for whoever wants to look into it.
#include <QDateTime>
#include <QString>

namespace vantrel {

class TConnection;
class EStorageError;

// Whether the fault means the file itself is spoilt (damaged or not a
// database), as opposed to the world around it (full disk, lock, read-only).
bool IsDamagedFileFault(const EStorageError &e);

// Reads every page of the file once (PRAGMA quick_check: page structure,
// without comparing indexes with their tables); throws EStorageError
// (sfDamaged) naming the file when the check finds a fault.
void CheckRecordFile(TConnection &db);

// The name a damaged file is set aside under: file + ".damaged-YYYYMMDD-HHMMSS".
QString SetAsideName(const QString &file, const QDateTime &when);

// Renames the file and its journal companions (-wal, -shm, -journal) to
// SetAsideName (another second's name when that one is taken) and returns
// the new name of the file. No connection may hold the file open. Throws
// EStorageError naming the file when it cannot be renamed.
QString SetDamagedFileAside(const QString &file);

}  // namespace vantrel
