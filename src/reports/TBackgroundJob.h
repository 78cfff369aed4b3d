#pragma once
// One piece of long work (a backup save or load) on a thread of its own. The
// work reports its progress through the callback it is given, which also tells
// it to stop once Cancel was asked; progress and the end reach the owner's
// thread queued. The work hands its results over through what it captured.
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>

namespace vantrel {

class TBackgroundJob : public QObject {
  Q_OBJECT
 public:
  // done of total; returns false once the job was cancelled.
  using TProgress = std::function<bool(int64_t done, int64_t total)>;
  using TWork = std::function<void(const TProgress &progress)>;

  explicit TBackgroundJob(QObject *parent = nullptr) : QObject(parent) {}
  ~TBackgroundJob() override;  // cancels and waits for a running job

  // Starts the work; false (nothing started) while another job runs.
  bool Start(TWork work);
  void Cancel() { FCancel = true; }
  bool Running() const { return FThread != nullptr; }

 signals:
  void Progress(int permille);
  // The work returned (error empty), threw (error says why) or was cancelled.
  void Finished(bool cancelled, const QString &error);

 private:
  void Done(bool cancelled, const QString &error);
  QThread *FThread = nullptr;
  std::atomic<bool> FCancel{false};
};

}  // namespace vantrel
