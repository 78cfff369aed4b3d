#include "sync/RecordFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>

#include "storage/StorageErrors.h"
#include "storage/TConnection.h"

namespace vantrel {

bool IsDamagedFileFault(const EStorageError &e) {
  return e.Fault() == TStorageFault::sfDamaged || e.Fault() == TStorageFault::sfNotADatabase;
}

void CheckRecordFile(TConnection &db) {
  // The first fault is enough to know; its text goes to the log.
  const QStringList first = db.ReadDataArray(QStringLiteral("PRAGMA quick_check(1)"), 1);
  if (first.value(0) == QLatin1String("ok")) return;
  qCWarning(StorageLog).noquote() << db.ADatabase << "- quick_check:" << first.value(0);
  throw EStorageError(TStorageFault::sfDamaged, db.ADatabase, StorageFaultMessage(TStorageFault::sfDamaged, db.ADatabase));
}

QString SetAsideName(const QString &file, const QDateTime &when) {
  return file + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString SetDamagedFileAside(const QString &file) {
  QDateTime when = QDateTime::currentDateTime();
  QString aside = SetAsideName(file, when);
  // A file set aside moments ago keeps its name: this one takes the next free second.
  while (QFileInfo::exists(aside)) aside = SetAsideName(file, when = when.addSecs(1));
  // The write-ahead log holds committed pages of the file: it travels with it,
  // the file's companions first, so a crash in between leaves no orphan log beside a fresh file.
  for (const char *companion : {"-wal", "-shm", "-journal"}) {
    const QString from = file + QLatin1String(companion);
    if (QFileInfo::exists(from) && std::rename(QFile::encodeName(from).constData(),
                                               QFile::encodeName(aside + QLatin1String(companion)).constData()) != 0)
      throw FileSystemError(errno, from, QStringLiteral("set aside"));
  }
  if (std::rename(QFile::encodeName(file).constData(), QFile::encodeName(aside).constData()) != 0)
    throw FileSystemError(errno, file, QStringLiteral("set aside"));
  return aside;
}

}  // namespace vantrel
