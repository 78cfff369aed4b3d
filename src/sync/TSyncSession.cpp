#include "sync/TSyncSession.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>

#include "storage/Schemas.h"
#include "sync/TSyncOneThread.h"
#include "sync/TSyncRunLock.h"
#include "sync/TSyncThread.h"

namespace vantrel {

QString SyncStatusWord(int status) {
  static const char *const words[] = {"stopped", "scheduled", "started", "downloading",
                                      "saving",  "finished",  "repaired"};
  if (status < ssStopped || status > ssRepaired) return {};
  return QString::fromLatin1(words[status]);
}

TSyncRunSetup TSyncRunSetup::FromAppSettings(const QString &accountName, const QString &accountDb,
                                             const QStringList &dataFolders) {
  TSyncRunSetup s;
  s.Central = TCentralLogin::FromAppSettings();
  s.ConfigPath = AppSettings.AppPath + Schemas::ConfigFileName;
  s.AccountName = accountName;
  s.AccountDb = accountDb;
  s.DataFolders = dataFolders;
  s.AccountPath = AppSettings.Path;
  s.ActiveUser = AppSettings.ActiveUser;
  return s;
}

TSyncSession::TSyncSession(QObject *parent) : QObject(parent) {
  // The run's end reaches this object's thread queued; the finished
  // coordinator is disposed of there, as the window's stop procedure would.
  connect(this, &TSyncSession::AfterSync, this, &TSyncSession::OnAfterSync, Qt::QueuedConnection);
}

TSyncSession::~TSyncSession() {
  try {
    StopSyn();
  } catch (...) {
  }
}

bool TSyncSession::Start(const TSyncRunSetup &setup, const QStringList &queue) {
  if (CurrentSyncThread || FStopping) return false;
  auto lock = std::make_unique<TSyncRunLock>(setup.AccountPath);
  lock->Acquire();
  FRunLock = std::move(lock);
  SyncQueue.Clear();
  for (const QString &id : queue) SyncQueue.Add(id);
  {
    std::lock_guard g(FMutex);
    FFinishShowing = false;
    FCheckedIds.clear();
  }
  AppSettings.SyncWork = true;
  AppSettings.StopSync = false;
  CurrentSyncThread = std::make_unique<TSyncThread>(this, setup);
  CurrentSyncThread->Start();
  return true;
}

bool TSyncSession::IsRunning() const { return CurrentSyncThread != nullptr; }

void TSyncSession::StopSyn() {
  if (FStopping) return;
  FStopping = true;
  RequestStop();
  // Progress notifications keep arriving while we wait.
  if (!RunningDownloads.IsEmpty()) {
    QEventLoop loop;
    auto conn = connect(this, &TSyncSession::RunningChanged, &loop, [this, &loop](int) {
      if (RunningDownloads.IsEmpty()) loop.quit();
    }, Qt::QueuedConnection);
    QTimer poll;  // a worker may have left between the check and the connect
    connect(&poll, &QTimer::timeout, &loop, [this, &loop] {
      if (RunningDownloads.IsEmpty()) loop.quit();
    });
    poll.start(200);
    if (!RunningDownloads.IsEmpty()) loop.exec();
    disconnect(conn);
  }
  DisposeCoordinator();
  AppSettings.SyncWork = false;
  FStopping = false;
}

void TSyncSession::RequestStop() {
  AppSettings.StopSync = true;
  // The coordinator is disposed of only on this object's thread after every
  // worker has left the running list, so it outlives any worker calling here.
  if (TSyncThread *coordinator = CurrentSyncThread.get()) coordinator->StopThreadSync();
  // Workers stay alive until their coordinator is disposed of, so the
  // pointers of the snapshot are valid even if a worker has just left.
  for (TSyncOneThread *w : RunningDownloads.Snapshot()) w->StopThreadSync();
  WakeWaiters();
}

void TSyncSession::DisposeCoordinator() {
  // The coordinator has finished or ends at once now that it was asked to stop;
  // its destruction waits for every download it started, so nothing of this
  // run writes any more when the lock is let go.
  CurrentSyncThread.reset();
  FRunLock.reset();
}

void TSyncSession::OnAfterSync() {
  if (CurrentSyncThread && !FStopping) StopSyn();
}

void TSyncSession::SetFinishShowing(bool value, const QStringList &checkedIds) {
  {
    std::lock_guard g(FMutex);
    FFinishShowing = value;
    FCheckedIds = checkedIds;
  }
  FChanged.notify_all();
}

bool TSyncSession::WaitFinishShowing(const std::function<bool()> &stop, QStringList &checkedIds) {
  std::unique_lock g(FMutex);
  FChanged.wait(g, [&] { return FFinishShowing.load() || stop(); });
  if (!FFinishShowing.load()) return false;
  checkedIds = FCheckedIds;
  return true;
}

bool TSyncSession::AddRunningWhenFree(TSyncOneThread *worker, int limit, const std::function<bool()> &stop) {
  std::unique_lock g(FMutex);
  FChanged.wait(g, [&] { return stop() || RunningDownloads.Count() < limit; });
  if (stop()) return false;
  RunningDownloads.Add(worker);
  const int count = RunningDownloads.Count();
  g.unlock();
  NotifyRunningChanged(count);
  return true;
}

void TSyncSession::RemoveRunning(TSyncOneThread *worker) {
  int count;
  {
    std::lock_guard g(FMutex);
    RunningDownloads.Remove(worker);
    count = RunningDownloads.Count();
  }
  FChanged.notify_all();
  NotifyRunningChanged(count);
}

void TSyncSession::WaitRunningEmpty(const std::function<bool()> &stop) {
  std::unique_lock g(FMutex);
  FChanged.wait(g, [&] { return stop() || RunningDownloads.Count() == 0; });
}

void TSyncSession::WakeWaiters() {
  { std::lock_guard g(FMutex); }
  FChanged.notify_all();
}

void TSyncSession::PublishActiveUser(const TActiveUser &user) {
  QMetaObject::invokeMethod(this, [user] { AppSettings.ActiveUser = user; }, Qt::QueuedConnection);
}

}  // namespace vantrel
