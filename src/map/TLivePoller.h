#pragma once
// Asks the live-data hosts for the latest record of every tracker of the live
// batches, a round per batch about every 10 seconds, on one worker thread with
// one network manager and a bounded number of requests in flight. Only the
// newest result per tracker waits for the window, so a slow window never
// builds up a queue. Stop aborts what is in flight and joins the worker.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "map/LiveDecoding.h"

namespace vantrel {

// What the worker builds an answer's grid row from: the map window's checked
// geofences and the language texts (a thread-safe copy), as last set.
struct TLiveRowContext {
  std::vector<TGFObj> geofences;
  TLangText lang;
};

// What one request for one tracker gave: an answer, or why there is none.
struct TLiveResult {
  QString id;
  std::optional<TLiveAnswer> answer;
  QString error;
  // The answer's grid row, built on the worker with the row context numbered
  // rowContext (none while no context is set).
  std::optional<TLiveRow> row = {};
  int rowContext = 0;
};

struct TLivePollerOptions {
  int intervalMs = 10000;  // pause between the end of a batch's round and its next round
  int timeoutMs = 5000;    // a host that has not answered by then counts as failed for this round
  int maxInFlight = 16;
  bool once = false;       // one round per batch, then RoundsFinished
};

class TLiveWorker;

class TLivePoller : public QObject {
  Q_OBJECT
 public:
  explicit TLivePoller(TLivePollerOptions options = {}, QObject *parent = nullptr);
  ~TLivePoller() override;

  // Starts the worker; rounds begin for the batches given (now or later).
  void Start();
  // The batches to poll (copied). A batch not polled yet gets its first round
  // at once; batches already polled take their new ids at their next round.
  void SetBatches(const std::vector<QStringList> &batches);
  // Aborts what is in flight and joins the worker (within about a second);
  // results not taken yet are dropped. Start may follow.
  void Stop();
  bool Running() const { return FThread.isRunning(); }
  // The newest result per tracker since the last call, oldest first.
  std::vector<TLiveResult> TakeResults();
  // Answers from now on come with their grid rows built with this context
  // (copied); returns its number, which those results carry.
  int SetRowContext(TLiveRowContext context);

 signals:
  // Results are waiting; sent once until TakeResults has taken them.
  void ResultsReady();
  // Once mode: every batch has had its round.
  void RoundsFinished();

 private:
  friend class TLiveWorker;
  void Deliver(TLiveResult result);  // worker thread

  TLivePollerOptions FOptions;
  QThread FThread;
  TLiveWorker *FWorker = nullptr;
  std::atomic<bool> FStop{false};
  std::mutex FLock;  // guards the members below
  std::vector<QStringList> FBatches;
  std::vector<TLiveResult> FResults;
  bool FNotified = false;
  std::shared_ptr<const TLiveRowContext> FRowContext;
  int FRowContextNumber = 0;
};

}  // namespace vantrel
