#pragma once
// The shared state of synchronisation and its notifications: the download
// queue, the running downloads, the "lists drawn" hand-shake and the run
// itself (start, stop, guard). The synchronisation window and the CLI bind to
// its signals; worker threads emit them, so receivers on other threads get
// them queued.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "storage/MDThreadSafe.h"
#include "storage/SharedModel.h"
#include "sync/AccountLookup.h"

namespace vantrel {

class TSyncThread;
class TSyncOneThread;
class TSyncRunLock;

// Status codes of a tracker's row in the synchronisation list.
enum TSyncStatus : int {
  ssStopped = 0,
  ssScheduled = 1,
  ssStarted = 2,
  ssDownloading = 3,
  ssSaving = 4,
  ssFinished = 5,
  ssRepaired = 6  // finished, after a damaged record file was set aside and downloaded afresh
};
// "stopped", "scheduled", "started", "downloading", "saving", "finished", "repaired"; empty for other codes.
QString SyncStatusWord(int status);

// How a run ended (first argument of AfterSync).
enum TSyncOutcome : int {
  soCompleted = 0,  // every download started has ended
  soStopped = 1,    // a stop request ended the run early
  soRefused = 2,    // the account is not valid (unknown, inactive or expired)
  soFailed = 3      // an error abandoned the remaining steps
};

// Kinds of account list a run has rewritten in the information database.
enum TAccountList : int { alUsers = 0, alCollections = 1, alPois = 2, alGeofences = 3 };

// What one run needs from the configuration, captured on the caller's thread at start.
struct TSyncRunSetup {
  TCentralLogin Central;
  QString ConfigPath;       // configuration database file
  QString AccountName;      // the account shown in the account selector
  QString AccountDb;        // its Login_tbl.db: the account's folder name in every data folder
  QStringList DataFolders;  // every listed data folder, in list order
  QString AccountPath;      // the account folder the run writes (last data folder + "/" + AccountDb)
  // AppSettings.ActiveUser at start: the validation overwrites only what it reads.
  TActiveUser ActiveUser;
  // A repair run: every queued tracker's record file is checked first; a
  // sound one is left as it is (no download), a damaged one is set aside and
  // downloaded afresh. A normal run checks a file only before writing into it.
  bool RepairOnly = false;
  // Central parameters, Port, AppPath, Path and ActiveUser from AppSettings.
  static TSyncRunSetup FromAppSettings(const QString &accountName, const QString &accountDb,
                                       const QStringList &dataFolders);
};

class TSyncSession : public QObject {
  Q_OBJECT
 public:
  explicit TSyncSession(QObject *parent = nullptr);
  ~TSyncSession() override;  // stops a run and waits for its threads

  // Tracker ids to download, in list order (the checked rows of the list).
  TMDStringArray SyncQueue;
  // Download workers running now; each leaves the list when it ends.
  TMDList<TSyncOneThread> RunningDownloads;

  // --- run control (caller's thread, which must run an event loop) ----------
  // Starts a run for the account: fills SyncQueue with queue (empty = the
  // checked ids published with SetFinishShowing). False while a run exists.
  // Takes the account folder's run lock first and holds it until the run is
  // disposed of: throws ESyncBusy when another process (or session) runs a
  // synchronisation of the same account folder.
  // Sets AppSettings.SyncWork and clears AppSettings.StopSync.
  bool Start(const TSyncRunSetup &setup, const QStringList &queue);
  // Stops the run: no further downloads start, running ones stop between
  // records, and the call returns (processing events meanwhile) when every
  // worker has left RunningDownloads and the coordinator is gone. Also runs
  // by itself when AfterSync arrives, so a finished run is disposed of.
  void StopSyn();
  // Asks the coordinator and every running worker to stop, without waiting.
  // Any thread (a worker's own notification handler included).
  void RequestStop();
  bool IsRunning() const;

  // --- the "lists drawn" hand-shake -----------------------------------------
  // Whoever reacts to ListsChanged(mAll/mTrackers) reloads the dictionaries,
  // redraws its list and then publishes FinishShowing = true with the ids of
  // the trackers it would download (its checked rows).
  void SetFinishShowing(bool value, const QStringList &checkedIds = {});
  bool FinishShowing() const { return FFinishShowing.load(); }

  // --- notifications (any thread) ---------------------------------------------
  void get_UpdateStatus(int status, int id) { emit UpdateStatus(status, id); }
  void get_LastUpdate(qint64 lastupdate, int id) { emit LastUpdate(lastupdate, id); }
  void get_AfterSync(int outcome, const QString &message) { emit AfterSync(outcome, message); }
  void get_Lists(TModules module) { emit ListsChanged(static_cast<int>(module)); }

  // --- used by the coordinator and the workers ------------------------------
  // Waits until FinishShowing is true or stop() holds; returns the published ids.
  bool WaitFinishShowing(const std::function<bool()> &stop, QStringList &checkedIds);
  // Adds a worker unless the list already holds limit workers or stop() holds;
  // waits for a free place otherwise. False when stopped.
  bool AddRunningWhenFree(TSyncOneThread *worker, int limit, const std::function<bool()> &stop);
  void RemoveRunning(TSyncOneThread *worker);
  // Waits until RunningDownloads is empty or stop() holds.
  void WaitRunningEmpty(const std::function<bool()> &stop);
  // Wakes every wait above (a stop flag changed).
  void WakeWaiters();
  // The account record of the last validation goes to AppSettings on this object's thread.
  void PublishActiveUser(const TActiveUser &user);
  // Running-list changes, for observers (RunningChanged carries the new count).
  void NotifyRunningChanged(int count) { emit RunningChanged(count); }

 signals:
  void UpdateStatus(int status, int trackerId);
  void LastUpdate(qint64 lastUpdate, int trackerId);  // seconds since 1970
  void AfterSync(int outcome, const QString &message);
  void ListsChanged(int module);  // a TModules value: reload the dictionaries
  void AccountListChanged(int list);  // a TAccountList value
  void DownloadsBegin(int limit);     // downloads start now, at most limit at once
  void RecordsWritten(int trackerId, qint64 rows);  // one batch committed
  void DownloadFailed(int trackerId, const QString &message);
  // A damaged record file was set aside (message names both files); its download starts afresh.
  void RecordFileSetAside(int trackerId, const QString &message);
  void RunningChanged(int count);

 private:
  void DisposeCoordinator();
  void OnAfterSync();

  std::unique_ptr<TSyncThread> CurrentSyncThread;
  std::unique_ptr<TSyncRunLock> FRunLock;  // held while CurrentSyncThread exists
  bool FStopping = false;
  std::atomic<bool> FFinishShowing{false};
  QStringList FCheckedIds;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
};

}  // namespace vantrel
