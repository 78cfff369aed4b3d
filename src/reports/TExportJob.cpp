/*
 * Runs one piece of work at a time on a thread created for it. FThread doubles as the running
 * mark: Start refuses while it is set, and Done, queued back to the owner's thread, joins and
 * clears it before emitting Finished, so a slot there may start the next job.
 */
#include "reports/TExportJob.h"

namespace vantrel {

TExportJob::~TExportJob() {
  if (!FThread) return;
  FCancel = true;
  FThread->wait();
  delete FThread;
}

bool TExportJob::Start(TWork work) {
  if (FThread) return false;
  FCancel = false;
  FPercent = -1;
  FThread = QThread::create([this, work = std::move(work)] {
    bool cancelled = false;
    QString error;
    const TJobProgress progress = [this](int64_t done, int64_t total) {
      const int percent = total > 0 ? static_cast<int>(100 * done / total) : 0;
      // Emits only when the whole percent changes; FPercent starts at -1 so that 0 counts as a
      // change.
      if (FPercent.exchange(percent) != percent) emit Progress(percent);
      return !FCancel;
    };
    try {
      work(progress);  // returned: the file is complete, even when Cancel came after its last step
    } catch (const EJobCancelled &) {
      cancelled = true;
    } catch (const std::exception &e) {
      error = QString::fromUtf8(e.what());
    } catch (...) {
      error = QStringLiteral("unexpected failure");
    }
    QMetaObject::invokeMethod(
        this, [this, cancelled, error] { Done(cancelled, error); }, Qt::QueuedConnection);
  });
  FThread->start();
  return true;
}

void TExportJob::Done(bool cancelled, const QString &error) {
  FThread->wait();  // the worker has left its function
  delete FThread;
  FThread = nullptr;
  emit Finished(cancelled, error);
}

}  // namespace vantrel
