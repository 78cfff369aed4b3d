#include "reports/TBackgroundJob.h"

#include <algorithm>
#include <exception>

#include "reports/ReportBackup.h"

namespace vantrel {

TBackgroundJob::~TBackgroundJob() {
  if (!FThread) return;
  FCancel = true;
  FThread->wait();
  delete FThread;
}

bool TBackgroundJob::Start(TWork work) {
  if (FThread) return false;
  FCancel = false;
  FThread = QThread::create([this, work = std::move(work)] {
    int last = -1;
    const TProgress progress = [this, &last](int64_t done, int64_t total) {
      const int permille = total > 0 ? static_cast<int>(std::min<int64_t>(1000, done * 1000 / total)) : 0;
      if (permille != last) emit Progress(last = permille);  // a queued signal per step, not per call
      return !FCancel;
    };
    bool cancelled = false;
    QString error;
    try {
      work(progress);  // work that returned is complete, even when Cancel came late
    } catch (const EBackupCancelled &) {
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

void TBackgroundJob::Done(bool cancelled, const QString &error) {
  // The worker has returned; joining it is immediate.
  FThread->wait();
  delete FThread;
  FThread = nullptr;
  emit Finished(cancelled, error);
}

}  // namespace vantrel
