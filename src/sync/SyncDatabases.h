#pragma once
// Local database access for the synchronisation threads. Every thread opens
// its own connections; writes wait for a lock held elsewhere instead of
// failing, and record databases are opened in the journal mode that makes a
// 500-row commit cheap.
#include <QString>
#include <memory>
#include <mutex>

#include "storage/TConnection.h"

namespace vantrel {

// How long a local write waits for a lock held by another connection.
inline constexpr int LocalLockWaitMs = 120000;

// An SQLite connection of a worker thread: opened at once, waiting up to
// LocalLockWaitMs for locks held by other connections.
std::unique_ptr<TConnection> OpenWorkerSqlite(const QString &path);

// Serialises this process's writers of the account information database, so
// that the threads of one run never compete for its lock among themselves.
std::mutex &InfoWriteLock();

// Runs a write statement, retrying while the database reports a lock held by
// another connection (up to LocalLockWaitMs in all).
void ExecuteWriteRetrying(TConnection &db, const QString &sql, const TParams &params = {});

// File systems on which a write-ahead log cannot be shared safely (network shares).
bool IsNetworkFileSystem(long fsType);

// Journal mode of a record database: write-ahead log with synchronous=NORMAL
// where the folder's file system allows it, otherwise the default rollback
// journal with full syncs. Returns the journal mode in force ("wal", "delete", ...).
QString ConfigureRecordJournal(TConnection &db, const QString &path);

// Opens (creating when missing) a tracker's record database with its table,
// its index and the journal mode above.
std::unique_ptr<TConnection> OpenRecordDatabase(const QString &path);

}  // namespace vantrel
