#pragma once
// The coordinator of one synchronisation run: re-validates the account,
// replaces the account's lists in the information database, asks for the
// lists to be reloaded and then runs the record downloads, at most N at once.
// It runs on its own thread with its own connections; it talks to the rest of
// the program only through its TSyncSession.
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "storage/SharedModel.h"
#include "sync/AccountRights.h"
#include "sync/TSyncSession.h"

namespace vantrel {

class TConnection;
class TSyncOneThread;

// Downloads running at once for a queue of queueLength trackers: 3 below 25, 5 below 50, else 10.
int ConcurrencyLimit(int queueLength);

// The remote user query for a privilege "1" to "4" (U bound as often as the
// query has "?"), or empty for any other value.
QString UsersQueryFor(const QString &priv, int *boundCount = nullptr);

class TSyncThread {
 public:
  TSyncThread(TSyncSession *session, TSyncRunSetup setup);
  // Asks the run to stop and waits for it and for every worker it started.
  ~TSyncThread();
  TSyncThread(const TSyncThread &) = delete;
  TSyncThread &operator=(const TSyncThread &) = delete;

  void Start();
  // Stops the starting of further downloads and ends the wait for running
  // ones (running downloads are stopped through their own StopThreadSync).
  void StopThreadSync();

 private:
  void Execute();
  // Step 1; false when the account is not valid (AfterSync already sent).
  bool ValidateStep(TActiveUser &user);
  void ListsSteps(const TActiveUser &user);
  void DownloadStep();

  TSyncSession *FSession;
  TSyncRunSetup FSetup;
  std::atomic<bool> SyStop{false};
  std::thread FThread;
  std::vector<std::unique_ptr<TSyncOneThread>> FWorkers;
};

}  // namespace vantrel
