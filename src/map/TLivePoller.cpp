/*
 * Polls the live-data hosts of batches of trackers on a thread of its own and keeps the results
 * until the owner takes them. The worker holds the queue, the open requests and the rounds, and
 * touches them on its own thread; batches, results and the row context are shared under FLock. A
 * round queues the ids of its batch, Dispatch sends them within a common limit, and each outcome
 * passes through Finish to Deliver. When a round's last outcome is in, its timer is started for
 * the next round.
 */
#include "map/TLivePoller.h"

#include <QDateTime>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <deque>

#include "storage/SharedModel.h"

namespace vantrel {

// Lives on the poller's thread; everything here runs there.
class TLiveWorker : public QObject {
 public:
  explicit TLiveWorker(TLivePoller &owner) : FOwner(owner) {}

  // The manager is created here and not in the constructor, which runs on the owner's thread; a
  // QObject and its children must share one thread.
  void Init() { FNet = new QNetworkAccessManager(this); }

  // Batches without a round yet get their first one now.
  void BatchesChanged() {
    // The count is copied so that the lock is free again before StartRound, which takes it itself.
    size_t count;
    {
      std::lock_guard g(FOwner.FLock);
      count = FOwner.FBatches.size();
    }
    // Rounds that exist already are not restarted; they read their changed ids when their next
    // round begins. With 2 rounds and 3 batches, just batch 2 starts here.
    while (FRounds.size() < count) {
      const int b = int(FRounds.size());
      auto *timer = new QTimer(this);
      timer->setSingleShot(true);
      QObject::connect(timer, &QTimer::timeout, this, [this, b] { StartRound(b); });
      FRounds.push_back({timer});
      StartRound(b);
    }
  }

  // Ends every request at once and hands the worker back to the owner's thread.
  void Shutdown(QThread *home) {
    for (QNetworkReply *reply : std::exchange(FInFlight, {})) {
      // abort emits finished at once. Without the disconnect, Answered would run and look for the
      // reply in the list that has just been emptied.
      reply->disconnect(this);
      reply->abort();
      delete reply;
    }
    FPending.clear();
    for (TRound &r : FRounds) r.timer->stop();
    delete FNet;
    FNet = nullptr;
    // An object can be moved only from the thread it lives in, so the worker moves itself before
    // ending the event loop; Stop then deletes it on the owner's thread.
    moveToThread(home);
    QThread::currentThread()->quit();
  }

 private:
  struct TJob {
    int batch;
    QString id;
  };
  struct TRound {
    QTimer *timer;
    // Ids of the current round without an outcome yet, whether queued or sent; the round ends when
    // it reaches 0.
    int outstanding = 0;
    bool done = false;  // once mode: its round has ended
  };

  void StartRound(int b) {
    if (FOwner.FStop) return;
    QStringList ids;
    {
      std::lock_guard g(FOwner.FLock);
      // A batch number beyond the current list leaves ids empty, so the round of a dropped batch
      // idles instead of reading past the end.
      if (size_t(b) < FOwner.FBatches.size()) ids = FOwner.FBatches[size_t(b)];
    }
    ids.removeAll(QString());
    // Set before Dispatch, which can finish a job immediately when its address is not usable.
    FRounds[size_t(b)].outstanding = int(ids.size());
    if (ids.isEmpty()) return RoundDone(b);
    for (const QString &id : ids) FPending.push_back({b, id});
    Dispatch();
  }

  void RoundDone(int b) {
    TRound &r = FRounds[size_t(b)];
    // The interval runs from the end of a round, so a slow round does not overlap the next one of
    // its batch.
    if (!FOwner.FOptions.once) return r.timer->start(FOwner.FOptions.intervalMs);
    r.done = true;
    if (std::all_of(FRounds.begin(), FRounds.end(), [](const TRound &x) { return x.done; }))
      emit FOwner.RoundsFinished();
  }

  void Dispatch() {
    // The limit covers all batches together, and jobs leave in the order they were queued.
    while (!FOwner.FStop && !FPending.empty() && int(FInFlight.size()) < FOwner.FOptions.maxInFlight) {
      const TJob job = FPending.front();
      FPending.pop_front();
      QString why;
      const QUrl url = LiveUrl(job.id, why);
      if (!url.isValid()) {
        // Takes no request slot, but still has to be counted, or the round would never end.
        Finish(job, {job.id, std::nullopt, why});
        continue;
      }
      QNetworkRequest request(url);
      request.setTransferTimeout(FOwner.FOptions.timeoutMs);
      QNetworkReply *reply = FNet->get(request);
      FInFlight.push_back(reply);
      QObject::connect(reply, &QNetworkReply::finished, this, [this, reply, job] { Answered(reply, job); });
    }
  }

  // http://<host ip>:<host port>/?id=<unit> of the tracker's live-data host.
  static QUrl LiveUrl(const QString &id, QString &why) {
    const TTrackerObj tracker = TrackersDic.Value(id);
    if (tracker.id.isEmpty()) return why = QStringLiteral("unknown tracker"), QUrl();
    const THostObj host = HostsDic.Value(tracker.httphost);
    if (host.id.isEmpty()) return why = QStringLiteral("unknown live-data host"), QUrl();
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host.Ip);
    bool ok = false;
    const int port = host.Port.toInt(&ok);
    if (!ok || port <= 0 || port > 65535) return why = QStringLiteral("live-data host without a valid port"), QUrl();
    url.setPort(port);
    url.setPath(QStringLiteral("/"));
    url.setQuery(QStringLiteral("id=") + QString::fromLatin1(QUrl::toPercentEncoding(tracker.UnitID)));
    if (!url.isValid()) why = QStringLiteral("live-data host address not valid");
    return url;
  }

  void Answered(QNetworkReply *reply, const TJob &job) {
    FInFlight.erase(std::find(FInFlight.begin(), FInFlight.end(), reply));
    reply->deleteLater();
    TLiveResult result{job.id, std::nullopt, {}};
    // Stays 0 when no HTTP answer arrived. Statuses such as 404 also set an error on the reply, so
    // the status decides whether the error text or the status is reported.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A transfer timeout cancels the request and shows up as this error. Requests aborted by
    // Shutdown do not get here, since they are disconnected first.
    if (reply->error() == QNetworkReply::OperationCanceledError)
      result.error = QStringLiteral("no answer within %1 ms").arg(FOwner.FOptions.timeoutMs);
    else if (reply->error() != QNetworkReply::NoError && status == 0)
      result.error = reply->errorString();
    else if (status != 200)
      result.error = QStringLiteral("HTTP status %1").arg(status);
    else if ((result.answer = ParseLiveAnswer(reply->readAll(), &result.error)))
      AddTrackerMembers(result.answer->json, TrackersDic.Value(job.id));
    Finish(job, std::move(result));
    Dispatch();
  }

  void Finish(const TJob &job, TLiveResult result) {
    if (FOwner.FStop) return;
    // Delivered before counting, so the last result is stored by the time RoundsFinished is
    // emitted.
    FOwner.Deliver(std::move(result));
    if (--FRounds[size_t(job.batch)].outstanding == 0) RoundDone(job.batch);
  }

  TLivePoller &FOwner;
  QNetworkAccessManager *FNet = nullptr;
  std::deque<TJob> FPending;
  std::vector<QNetworkReply *> FInFlight;
  std::vector<TRound> FRounds;  // one per batch, by batch number
};

TLivePoller::TLivePoller(TLivePollerOptions options, QObject *parent) : QObject(parent), FOptions(options) {
  FThread.setObjectName(QStringLiteral("live polling"));
}

TLivePoller::~TLivePoller() { Stop(); }

void TLivePoller::Start() {
  if (FThread.isRunning()) return;
  FStop = false;
  FWorker = new TLiveWorker(*this);
  FWorker->moveToThread(&FThread);
  FThread.start();
  // Queued so that both calls run on the worker's thread once its event loop is up.
  QMetaObject::invokeMethod(FWorker, [w = FWorker] {
    w->Init();
    w->BatchesChanged();
  }, Qt::QueuedConnection);
}

void TLivePoller::SetBatches(const std::vector<QStringList> &batches) {
  {
    std::lock_guard g(FLock);
    FBatches = batches;
  }
  if (FThread.isRunning()) QMetaObject::invokeMethod(FWorker, [w = FWorker] { w->BatchesChanged(); }, Qt::QueuedConnection);
}

void TLivePoller::Stop() {
  if (FThread.isRunning()) {
    // Set before Shutdown is queued, so that the worker sends and delivers nothing more while that
    // call waits its turn.
    FStop = true;
    QMetaObject::invokeMethod(FWorker, [w = FWorker, home = thread()] { w->Shutdown(home); }, Qt::QueuedConnection);
    if (FThread.wait(1000)) {
      delete FWorker;
    } else {
      // The worker did not come back: it still owns its requests, so it is
      // left to the thread rather than freed under it.
      qWarning() << "live polling did not stop within a second";
      FThread.quit();
    }
    FWorker = nullptr;
  }
  std::lock_guard g(FLock);
  FResults.clear();
  // Reset with the results; otherwise the first result after another Start would raise no signal.
  FNotified = false;
}

std::vector<TLiveResult> TLivePoller::TakeResults() {
  std::lock_guard g(FLock);
  // Cleared under the same lock that empties the list, so a result stored afterwards raises a new
  // ResultsReady.
  FNotified = false;
  return std::exchange(FResults, {});
}

int TLivePoller::SetRowContext(TLiveRowContext context) {
  auto shared = std::make_shared<const TLiveRowContext>(std::move(context));
  std::lock_guard g(FLock);
  FRowContext = std::move(shared);
  // Results carry this number as rowContext, which lets the caller recognise rows built with an
  // earlier context.
  return ++FRowContextNumber;
}

void TLivePoller::Deliver(TLiveResult result) {
  // The row is built here, on the worker, so the window only writes it.
  std::shared_ptr<const TLiveRowContext> context;
  {
    std::lock_guard g(FLock);
    // Copied together with its number so the two match. The shared pointer keeps this context
    // alive while the row is built without the lock, even if a new one is set meanwhile.
    context = FRowContext;
    result.rowContext = FRowContextNumber;
  }
  if (result.answer && context)
    result.row = BuildLiveRow(*result.answer, context->geofences, QDateTime::currentSecsSinceEpoch(), context->lang);
  bool notify = false;
  {
    std::lock_guard g(FLock);
    // One result per tracker is kept, the newest, so the list does not grow with every round when
    // nobody takes it. A, B and then A again leaves B, A.
    auto same = std::find_if(FResults.begin(), FResults.end(), [&](const TLiveResult &r) { return r.id == result.id; });
    if (same != FResults.end()) FResults.erase(same);
    FResults.push_back(std::move(result));
    notify = !std::exchange(FNotified, true);
  }
  // Emitted after the lock is released, so that a directly connected slot can call TakeResults.
  if (notify) emit ResultsReady();
}

}  // namespace vantrel
