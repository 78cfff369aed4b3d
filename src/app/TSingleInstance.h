#pragma once
// Only one copy of the program runs per user: the first holds a lock file in
// the user's runtime folder, named after the program, until it ends. A second
// copy tells the user and ends before touching any window or database.
#include <QLockFile>
#include <QString>
#include <memory>

namespace vantrel {

class TSingleInstance {
 public:
  static constexpr const char *MutexName = "Vantrel Fleet Management Reports";

  explicit TSingleInstance(const QString &name = MutexName);
  // True when this process now holds the lock (or already held it). A lock
  // left behind by a copy that crashed is taken over.
  bool Acquire();
  bool Held() const { return FHeld; }
  QString LockFileName() const { return FLock.fileName(); }

 private:
  QLockFile FLock;
  bool FHeld = false;
};

// Start step 1: takes the lock for the whole run. When another copy holds it,
// shows "<name> is already running" in an information box (one OK button)
// and returns false: the caller ends the process at once.
bool GuardSingleInstance();

}  // namespace vantrel
