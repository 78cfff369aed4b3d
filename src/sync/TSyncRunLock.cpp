#include "sync/TSyncRunLock.h"

#include <QDir>

#include "storage/TConnection.h"

namespace vantrel {

namespace {
std::string BusyText(qint64 pid) {
  std::string text = "another synchronisation of this account is running";
  if (pid > 0) text += " (process " + std::to_string(pid) + ")";
  return text;
}
}  // namespace

ESyncBusy::ESyncBusy(qint64 holderPid) : std::runtime_error(BusyText(holderPid)), HolderPid(holderPid) {}

QString TSyncRunLock::FileNameIn(const QString &accountPath) { return accountPath + QStringLiteral("/sync.lock"); }

TSyncRunLock::TSyncRunLock(const QString &accountPath)
    : FAccountPath(accountPath), FLock(FileNameIn(accountPath)) {
  // A run lasts minutes or hours: only a holder that is gone makes the lock
  // stale, never its age.
  FLock.setStaleLockTime(0);
}

TSyncRunLock::~TSyncRunLock() = default;  // QLockFile unlocks

void TSyncRunLock::Acquire() {
  if (FLock.isLocked()) return;
  if (FAccountPath.isEmpty() || !QDir().mkpath(FAccountPath))
    throw EDatabaseError(QStringLiteral("The account folder \"%1\" cannot be created.").arg(FAccountPath));
  if (FLock.tryLock(0)) return;
  if (FLock.error() != QLockFile::LockFailedError)
    throw EDatabaseError(QStringLiteral("The lock file \"%1\" cannot be written.").arg(FileNameIn(FAccountPath)));
  qint64 pid = 0;
  QString host, application;
  if (!FLock.getLockInfo(&pid, &host, &application)) {
    // No holder in the file: a run is between creating it and writing itself
    // in (holding the file's native lock meanwhile), or one was killed in
    // between and left an empty file that no holder check ever finds stale.
    // Removal takes the native lock first, so only the second is removed.
    FLock.removeStaleLockFile();
    if (FLock.tryLock(0)) return;
    pid = 0;
  }
  throw ESyncBusy(pid);
}

}  // namespace vantrel
