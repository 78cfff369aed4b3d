#pragma once
// Long work of the report windows (backups, spreadsheets, PDF files,
// printing) on a worker thread of its own: progress and the end reach the
// owner's thread queued, Cancel stops the work at its next progress step.
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <cstdint>
#include <functional>
#include <stdexcept>

namespace vantrel {

// Told done of total steps; returning false cancels (the work throws EJobCancelled).
using TJobProgress = std::function<bool(int64_t done, int64_t total)>;

class EJobCancelled : public std::runtime_error {
 public:
  EJobCancelled() : std::runtime_error("cancelled") {}
};

// Calls progress (when set) and throws EJobCancelled when it asks to stop.
inline void StepProgress(const TJobProgress &progress, int64_t done, int64_t total) {
  if (progress && !progress(done, total)) throw EJobCancelled();
}

class TExportJob : public QObject {
  Q_OBJECT
 public:
  using TWork = std::function<void(const TJobProgress &progress)>;
  explicit TExportJob(QObject *parent = nullptr) : QObject(parent) {}
  ~TExportJob() override;  // cancels and waits for running work

  // Starts work; false (nothing started) while other work runs.
  bool Start(TWork work);
  void Cancel() { FCancel = true; }
  bool Running() const { return FThread != nullptr; }

 signals:
  // At most a hundred times a run: percent of the work done.
  void Progress(int percent);
  // The work ended: cancelled, or error holds why it failed (both empty: complete).
  void Finished(bool cancelled, const QString &error);

 private:
  void Done(bool cancelled, const QString &error);
  QThread *FThread = nullptr;
  std::atomic<bool> FCancel{false};
  std::atomic<int> FPercent{-1};
};

}  // namespace vantrel
