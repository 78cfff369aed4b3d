#pragma once
// One synchronisation run per account folder at a time, across processes: a
// lock file in the account folder, held from the start of a run until its last
// download has ended. A lock left behind by a process that is gone (killed,
// crashed) is taken over at once.
#include <QLockFile>
#include <QString>
#include <stdexcept>

namespace vantrel {

// Another run of the same account folder holds the lock.
class ESyncBusy : public std::runtime_error {
 public:
  explicit ESyncBusy(qint64 holderPid);
  QString Message() const { return QString::fromStdString(what()); }
  qint64 HolderPid;  // 0 when not known
};

class TSyncRunLock {
 public:
  explicit TSyncRunLock(const QString &accountPath);
  ~TSyncRunLock();  // releases the lock when held
  TSyncRunLock(const TSyncRunLock &) = delete;
  TSyncRunLock &operator=(const TSyncRunLock &) = delete;

  // Takes the lock, creating the account folder when missing; throws ESyncBusy
  // naming the holder when another run holds it, EDatabaseError when the lock
  // file cannot be written.
  void Acquire();
  static QString FileNameIn(const QString &accountPath);

 private:
  QString FAccountPath;
  QLockFile FLock;
};

}  // namespace vantrel
