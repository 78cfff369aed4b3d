#include "sync/TSyncRunLock.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include "storage/TConnection.h"

namespace vantrel {

namespace {
constexpr qint64 CreationGraceMs = 100;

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
    // in, or one was killed in between and left an empty file that no holder
    // check ever finds stale. A live run takes the file's native lock right
    // after creating it, and removal takes that lock first: a file made
    // moments ago is given those moments, then removed only if no process holds it.
    const QDateTime made = QFileInfo(FileNameIn(FAccountPath)).lastModified();
    const qint64 age = made.isValid() ? made.msecsTo(QDateTime::currentDateTime()) : CreationGraceMs;
    if (age >= 0 && age < CreationGraceMs) QThread::msleep(static_cast<unsigned long>(CreationGraceMs - age));
    if (!FLock.getLockInfo(&pid, &host, &application)) FLock.removeStaleLockFile();
    if (FLock.tryLock(0)) return;
    if (!FLock.getLockInfo(&pid, &host, &application)) pid = 0;
  }
  throw ESyncBusy(pid);
}

}  // namespace vantrel
