#include "app/TSingleInstance.h"

#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

#include "app/TApplicationStart.h"

namespace vantrel {

namespace {

QString LockPath(const QString &name) {
  QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (dir.isEmpty()) dir = QDir::tempPath();
  return QDir(dir).filePath(name + ".lock");
}

}  // namespace

TSingleInstance::TSingleInstance(const QString &name) : FLock(LockPath(name)) {
  // The lock lives as long as the process: it never goes stale by age, only
  // when its owner is gone (QLockFile checks the owner's process id).
  FLock.setStaleLockTime(0);
}

bool TSingleInstance::Acquire() {
  if (!FHeld) FHeld = FLock.tryLock(0);
  return FHeld;
}

bool GuardSingleInstance() {
  static TSingleInstance guard;  // held until the process ends
  if (guard.Acquire()) return true;
  QMessageBox box(QMessageBox::Information, ApplicationTitle(),
                  QStringLiteral("%1 is already running").arg(TSingleInstance::MutexName), QMessageBox::Ok);
  box.exec();
  return false;
}

}  // namespace vantrel
