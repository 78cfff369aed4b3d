#pragma once
// The search driver: one report per chosen tracker, run on a worker thread of
// its own (the reports open their own connections from the source's paths).
// The caller hands over copies of everything the search reads, so later
// changes of its lists or controls cannot reach a running search. Finished
// tabs, progress and the end reach the owner's thread queued.
#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "reports/Reports.h"

namespace vantrel {

using TReportTabPtr = std::shared_ptr<TReportTab>;

// Runs the report the choices select for one vehicle: the historical report
// (position 0) or the on/off report at that position; nothing for a position
// beyond the type's report list. The tab's caption is "vehicle | driver".
std::optional<TReportTab> RunReport(const TVehicleRec &vehicle, const TReportChoices &choices,
                                    const TReportSource &source);

class TSearchDriver : public QObject {
  Q_OBJECT
 public:
  explicit TSearchDriver(QObject *parent = nullptr);
  ~TSearchDriver() override;  // cancels and waits for a running search

  // Starts a search; false (nothing started) while one runs.
  bool Start(std::vector<TVehicleRec> vehicles, TReportChoices choices, TReportSource source);
  // Starts the fleet summary of the vehicles: one tab (position 0) at the end,
  // progress per vehicle summed up; false while a search runs. Vehicles whose
  // records cannot be read are left out of the tab and named, with the reason,
  // in the end's error.
  bool StartFleet(std::vector<TVehicleRec> vehicles, TReportChoices choices, TReportSource source);
  // Asks a running search to stop: the report being computed is dropped.
  void Cancel();
  bool Running() const { return FThread != nullptr; }

 signals:
  // The tab of the vehicle at position in the search's list.
  void TabReady(int position, vantrel::TReportTabPtr tab);
  // done of count vehicles reported.
  void Progress(int done, int count);
  // The search ended; cancelled when Cancel stopped it, error when a report
  // failed (the tabs already handed over stay valid).
  void Finished(bool cancelled, const QString &error);

 private:
  bool Launch(std::function<void()> work);
  void Run(std::vector<TVehicleRec> vehicles, TReportChoices choices, TReportSource source);
  void RunFleet(const std::vector<TVehicleRec> &vehicles, const TReportChoices &choices, const TReportSource &source);
  void Done(bool cancelled, const QString &error);
  QThread *FThread = nullptr;
  std::atomic<bool> FCancel{false};
};

}  // namespace vantrel

Q_DECLARE_METATYPE(vantrel::TReportTabPtr)
