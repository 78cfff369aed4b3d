/*
 * Computes per-vehicle reports or one fleet summary on a worker thread, one search at a time.
 * Start and StartFleet give Launch a closure that owns its input; Run or RunFleet emits tabs and
 * progress from the worker and ends by queuing Done to the owner's thread, which joins the worker
 * and emits Finished. FCancel is written by the owner and polled by the worker, hence atomic.
 */
#include "reports/TSearchDriver.h"

#include "reports/FleetSummary.h"

namespace vantrel {

std::optional<TReportTab> RunReport(const TVehicleRec &vehicle, const TReportChoices &choices,
                                    const TReportSource &source) {
  const auto model = static_cast<TTrackerModel>(choices.TypePosition);
  // The index is checked against the list of the chosen model, as lists may differ in length
  // between models.
  if (choices.ReportIndex < 0 || choices.ReportIndex >= static_cast<int>(ReportList(model).size()))
    return std::nullopt;
  TTrackingSearch criteria;
  TReportTab tab = choices.ReportIndex == 0 ? HistoricalReport(vehicle, choices, source, criteria)
                                            : OnOffReport(vehicle, choices, source);
  tab.Caption = vehicle.reg + QStringLiteral(" | ") + vehicle.Driver;
  return tab;
}

TSearchDriver::TSearchDriver(QObject *parent) : QObject(parent) {
  // TabReady is emitted on the worker thread, and a queued connection can carry only argument
  // types known to the meta-type system.
  qRegisterMetaType<TReportTabPtr>();
}

TSearchDriver::~TSearchDriver() {
  if (!FThread) return;
  FCancel = true;
  FThread->wait();
  delete FThread;
}

bool TSearchDriver::Launch(std::function<void()> work) {
  if (FThread) return false;
  // Cleared before the thread starts, so a Cancel made right after Start is not lost.
  FCancel = false;
  FThread = QThread::create(std::move(work));
  FThread->start();
  return true;
}

bool TSearchDriver::Start(std::vector<TVehicleRec> vehicles, TReportChoices choices, TReportSource source) {
  return Launch([this, vehicles = std::move(vehicles), choices = std::move(choices),
                 source = std::move(source)]() mutable {
    // The closure is mutable so that its copies can be moved on into Run.
    Run(std::move(vehicles), std::move(choices), std::move(source));
  });
}

bool TSearchDriver::StartFleet(std::vector<TVehicleRec> vehicles, TReportChoices choices, TReportSource source) {
  return Launch([this, vehicles = std::move(vehicles), choices = std::move(choices), source = std::move(source)] {
    RunFleet(vehicles, choices, source);
  });
}

void TSearchDriver::Cancel() {
  FCancel = true;
}

void TSearchDriver::Run(std::vector<TVehicleRec> vehicles, TReportChoices choices, TReportSource source) {
  // The caller's progress hook (if any) still runs; the cancel flag is checked after it.
  const TRowProgress outer = source.Progress;
  source.Progress = [this, outer](int64_t rows) { return (!outer || outer(rows)) && !FCancel; };
  const int count = static_cast<int>(vehicles.size());
  bool cancelled = false;
  QString error;
  try {
    for (int k = 0; k < count && !FCancel; ++k) {
      std::optional<TReportTab> tab = RunReport(vehicles[static_cast<size_t>(k)], choices, source);
      if (FCancel) break;  // cancelled after the last progress check: dropped all the same
      // k is the place in the vehicle list, not a count of tabs: a vehicle without a report leaves
      // a gap in the positions but still advances the progress.
      if (tab) emit TabReady(k, std::make_shared<TReportTab>(std::move(*tab)));
      emit Progress(k + 1, count);
    }
    // A Cancel that comes after the last tab still ends the search as cancelled.
    cancelled = FCancel;
  } catch (const ELoadCancelled &) {
    cancelled = true;
  } catch (const std::exception &e) {
    error = QString::fromLocal8Bit(e.what());
  }
  QMetaObject::invokeMethod(this, [this, cancelled, error] { Done(cancelled, error); }, Qt::QueuedConnection);
}

void TSearchDriver::RunFleet(const std::vector<TVehicleRec> &vehicles, const TReportChoices &choices,
                            const TReportSource &source) {
  TFleetRun run;
  // Points at the member, so the summary sees a Cancel while it runs; the destructor's wait keeps
  // the member alive that long.
  run.Cancel = &FCancel;
  run.Progress = [this](int done, int count) { emit Progress(done, count); };
  bool cancelled = false;
  QString error;
  try {
    std::vector<TFleetFailure> failures;
    TReportTab tab = FleetSummary(vehicles, choices, source, run, &failures);
    if (FCancel) {
      cancelled = true;
    } else {
      emit TabReady(0, std::make_shared<TReportTab>(std::move(tab)));
      // The others' rows stand; the vehicles left out are told with the end.
      if (!failures.empty()) error = FleetFailuresText(failures, source.Lang);
    }
  } catch (const ELoadCancelled &) {
    cancelled = true;
  } catch (const std::exception &e) {
    error = QString::fromLocal8Bit(e.what());
  }
  QMetaObject::invokeMethod(this, [this, cancelled, error] { Done(cancelled, error); }, Qt::QueuedConnection);
}

void TSearchDriver::Done(bool cancelled, const QString &error) {
  // The worker has returned from Run; joining it here is immediate.
  FThread->wait();
  delete FThread;
  // Cleared before Finished, so Running is false in its slots and they may start another search.
  FThread = nullptr;
  emit Finished(cancelled, error);
}

}  // namespace vantrel
