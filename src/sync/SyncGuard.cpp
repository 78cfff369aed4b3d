/*
 * Measures free space and folder size, then turns them into one verdict. CheckSyncAbility does the
 * measuring and GuardVerdict only compares, in a fixed order: folder and account, free space, size
 * limit.
 */
#include "sync/SyncGuard.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>

namespace vantrel {

int64_t FolderSize(const QString &folder) {
  int64_t total = 0;
  QDir dir(folder);
  if (!dir.exists()) return 0;
  const QFileInfoList entries =
      dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo &e : entries) {
    // Linked folders are not entered, so a link back to a parent cannot make the recursion
    // endless.
    if (e.isDir() && !e.isSymLink()) {
      if (!e.fileName().startsWith('.')) total += FolderSize(e.absoluteFilePath());
    } else {
      total += e.size();
    }
  }
  return total;
}

double MegabytesOneDecimal(int64_t bytes) {
  // 1,600,000 bytes are 1.526 MB; times ten and rounded gives 15, hence 1.5.
  return std::round(static_cast<double>(bytes) / 1048576.0 * 10.0) / 10.0;
}

int64_t DiskFreeBytes(const QString &path) {
  QFileInfo info(path);
  // Climbs until a folder exists; at the root the path equals its own parent, which ends the loop.
  while (!info.exists() && !info.absolutePath().isEmpty() && info.absoluteFilePath() != info.absolutePath())
    info = QFileInfo(info.absolutePath());
  QStorageInfo storage(info.absoluteFilePath());
  if (!storage.isValid()) return -1;
  return storage.bytesAvailable();
}

TGuardVerdict GuardVerdict(bool folderAndAccount, double freeMB, double folderSizeMB, double sizeLimitMB) {
  if (!folderAndAccount) return TGuardVerdict::gvNoFolderOrAccount;
  if (freeMB <= GuardMinimumFreeMB) return TGuardVerdict::gvDiskFull;
  // Reaching the limit already blocks: with a limit of 500, 499.9 passes and 500.0 does not.
  if (folderSizeMB >= sizeLimitMB) return TGuardVerdict::gvSizeLimit;
  return TGuardVerdict::gvAble;
}

TGuardResult CheckSyncAbility(const QStringList &dataFolders, bool accountShown, const QString &accountPath,
                              double sizeLimitMB) {
  TGuardResult result;
  const bool present = !dataFolders.isEmpty() && accountShown;
  if (present) {
    // An unknown free space (-1) becomes 0 and so ends as gvDiskFull.
    result.FreeMB = MegabytesOneDecimal(std::max<int64_t>(0, DiskFreeBytes(accountPath)));
    result.FolderSizeMB = MegabytesOneDecimal(FolderSize(dataFolders.last()));
  }
  result.Verdict = GuardVerdict(present, result.FreeMB, result.FolderSizeMB, sizeLimitMB);
  return result;
}

}  // namespace vantrel
