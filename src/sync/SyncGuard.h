#pragma once
// The guard run before and during synchronisation: a run needs a data folder
// and an account, more than 200 MB free on the account folder's drive, and a
// last data folder below the configured size limit.
#include <QString>
#include <QStringList>
#include <cstdint>

namespace vantrel {

enum class TGuardVerdict { gvAble, gvNoFolderOrAccount, gvDiskFull, gvSizeLimit };

struct TGuardResult {
  TGuardVerdict Verdict = TGuardVerdict::gvAble;
  double FreeMB = 0;         // free space of the account folder's drive, one decimal
  double FolderSizeMB = 0;   // size of the last data folder, one decimal
  bool Able() const { return Verdict == TGuardVerdict::gvAble; }
};

// Free space at or below this many megabytes blocks synchronisation.
inline constexpr double GuardMinimumFreeMB = 200.0;

// Bytes of every file in folder and, recursively, in every subfolder whose
// name does not begin with "." (64-bit count). 0 for a missing folder.
int64_t FolderSize(const QString &folder);
// Megabytes with one decimal, as the guard compares them.
double MegabytesOneDecimal(int64_t bytes);
// Free bytes on the drive holding path (its nearest existing ancestor); -1 when unknown.
int64_t DiskFreeBytes(const QString &path);

// The decision from measured values (separate, so the thresholds can be tested exactly).
TGuardVerdict GuardVerdict(bool folderAndAccount, double freeMB, double folderSizeMB, double sizeLimitMB);

// Measures and decides: accountPath is the account folder, dataFolders the listed folders in list order.
TGuardResult CheckSyncAbility(const QStringList &dataFolders, bool accountShown, const QString &accountPath,
                              double sizeLimitMB);

}  // namespace vantrel
